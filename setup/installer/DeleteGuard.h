#pragma once
// The guard every delete of the setup programs passes: whether a path may be deleted and, when it
// may not, why.
//
// Contract
// - A path by itself (a file, a link, a folder once emptied) may be deleted when it is a full path
//   ("X:\...") on a mapped drive, not a drive's root, with no ".." (nor "...") among its names,
//   within the system's path limit, resolvable on the machine and through no symbolic link.
// - A tree (a folder with everything in it, or a wildcard erase in it) must also lie on a writable
//   drive and be neither one of the kept folders or the maker's Start Menu group nor a folder that
//   holds one of them or the installation folder.
// - A verdict names the one reason of its refusal; a refusal of a path inside a tree walk is a link
//   only when the path passes through a symbolic link.
// - Folders are compared as the machine resolves them, without regard to case. Main thread only.

#include <string>
#include <vector>

// Why a delete is refused.
enum class EDeleteRefusal {
    kNone,
    kEmptyPath,
    kEmptyMacro, // a macro of the script's path came out empty
    kDriveRoot,
    kNotFullPath,
    kUnmappedDrive,
    kClimbsOut, // ".." (or "...") among the names
    kTooLong,   // past the system's path limit
    kInvalidPath,
    kThroughLink,
    kReadOnlyDisc,
    kSystemFolder,       // one of the kept folders, or a folder that holds one
    kHoldsInstallFolder, // a folder that holds the installation folder
    kOutsideStartMenu,   // a Start Menu link outside the Start Menu's programs
};

class CDeleteVerdict {
public:
    CDeleteVerdict() = default;
    explicit CDeleteVerdict(EDeleteRefusal refusal) : mRefusal(refusal) {}

    bool Allowed() const { return mRefusal == EDeleteRefusal::kNone; }
    EDeleteRefusal Refusal() const { return mRefusal; }
    // The reason, as a clause for the refusal message ("the path is a drive's root"); empty when
    // allowed.
    std::string Why() const;

private:
    EDeleteRefusal mRefusal = EDeleteRefusal::kNone;
};

class CDeleteGuard {
public:
    // `keptFolders`: Windows' own folders, never deleted or pruned (empty entries are ignored);
    // `makerGroup`: the maker's Start Menu group, which goes when emptied but never as a tree;
    // `installFolder`: the installation folder ([InstallDir]), may be empty.
    CDeleteGuard(std::vector<std::string> keptFolders, std::string makerGroup, std::string installFolder);

    // A path by itself (see the contract).
    static CDeleteVerdict Path(const std::string& path);
    // A folder with everything in it (see the contract).
    CDeleteVerdict Tree(const std::string& folder) const;
    // A Start Menu link: a path by itself that lies inside `programs` (the Start Menu's Programs
    // folder).
    static CDeleteVerdict StartMenuLink(const std::string& link, const std::string& programs);
    // Whether pruning emptied folders stops at the folder: a drive's root, a path the machine
    // refuses, or one of the kept folders.
    bool Keeps(const std::string& folder) const;

private:
    std::vector<std::string> mKept; // comparable paths
    std::string mMakerGroup;
    std::string mInstallFolder;
};

// Whether the folder holds nothing: no entry but "." and "..", whatever the names of the others
// (".profile" counts). False when the folder cannot be listed.
bool IsEmptyFolder(const std::string& folder);
// Whether a listed name is the folder itself or its parent (".", ".."), never an entry of its own.
bool IsSelfOrParent(const char* name);
