#pragma once

#include <QThreadPool>

#include <functional>

namespace orv {

/// One worker thread for a view's background work (listings, header reads): the work of one view
/// runs in order, never takes the shared pool's threads from the folder listings, and is waited
/// for before the view goes.
class TBackgroundPool {
public:
    TBackgroundPool();
    ~TBackgroundPool();
    void Start(std::function<void()> work);

private:
    QThreadPool FPool;
};

} // namespace orv
