#pragma once

namespace orv {

/// What to do when a copied or moved file meets a file of the same name in the target folder.
enum class TCollisionChoice {
    Replace,  ///< the new file takes the name; the old one is gone
    Skip,     ///< this file is left where it was
    KeepBoth, ///< the new file gets a name of its own ("name(2).ext")
    Cancel,   ///< the whole operation stops here
};

/// The user's answer, and whether it holds for every further collision of the same operation.
struct TCollisionAnswer {
    TCollisionChoice Choice = TCollisionChoice::Cancel;
    bool ApplyToAll = false;
};

} // namespace orv
