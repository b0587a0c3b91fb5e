/*
 * A private QThreadPool with one thread: work queued with Start runs in order, and destruction
 * waits for all of it.
 */
#include "folders/backgroundpool.h"

namespace orv {

TBackgroundPool::TBackgroundPool()
{
    FPool.setMaxThreadCount(1);
}

TBackgroundPool::~TBackgroundPool()
{
    FPool.waitForDone();
}

void TBackgroundPool::Start(std::function<void()> work)
{
    FPool.start(std::move(work));
}

} // namespace orv
