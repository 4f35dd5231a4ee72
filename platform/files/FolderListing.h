#pragma once

#include "platform/process/Descriptor.h"

#include <dirent.h>

#include <memory>

// A folder's listing (a directory stream), closed when it goes. Needs no Qt.
namespace platform {

struct CloseFolderListing {
    void operator()(DIR *listing) const { ::closedir(listing); }
};
using FolderListing = std::unique_ptr<DIR, CloseFolderListing>;

// The listing of the folder at `path`; none where it can't be opened.
inline FolderListing openFolderListing(const char *path)
{
    return FolderListing(::opendir(path));
}

// The listing of the folder open on `folder`, which from then on holds that
// descriptor; none where it can't be made, the descriptor closed.
inline FolderListing openFolderListing(Descriptor folder)
{
    FolderListing listing(::fdopendir(folder.get()));
    if (listing)
        folder.release();
    return listing;
}

} // namespace platform
