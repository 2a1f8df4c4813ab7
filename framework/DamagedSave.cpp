/*
 * Tells bad bytes from other reading errors, moves a bad file out of the way and words the outcome
 * for the user. The fate returned by SetDamagedSaveAside is what TDamagedSaveException turns into
 * text, together with the reading's own error.
 */
#include "framework/DamagedSave.h"

#include <utility>

#include "platform/base/WinErrors.h"
#include "platform/machine/DiskFile.h"

namespace {

// The path without its extension: "X\TSQGom.SAV" -> "X\TSQGom" (a dot in a folder name is not one).
std::string WithoutExtension(const std::string& path) {
    const size_t dot = path.find_last_of('.');
    const size_t slash = path.find_last_of('\\');
    // In "X\A.B\Save" the last dot (3) comes before the last backslash (5), so the path is
    // returned whole.
    return dot != std::string::npos && (slash == std::string::npos || dot > slash) ? path.substr(0, dot) : path;
}

} // namespace

bool IsDamagedSaveContent(const CException& error) {
    if (const auto* file = dynamic_cast<const CFileException*>(&error))
        return file->m_cause == CFileException::endOfFile;
    return dynamic_cast<const CArchiveException*>(&error) != nullptr;
}

TDamagedSaveFate SetDamagedSaveAside(const std::string& path) {
    const std::string stem = WithoutExtension(path);
    for (int number = 1; number <= kMostDamagedSavesKept; ++number) {
        const std::string aside = stem + (number == 1 ? std::string() : "-" + std::to_string(number)) + ".BAD";
        // Without MOVEFILE_REPLACE_EXISTING an earlier damaged file is never replaced.
        if (MoveFileEx(path.c_str(), aside.c_str(), 0))
            return {aside, false};
        if (GetLastError() != ERROR_ALREADY_EXISTS)
            break; // the move itself fails: another name would not help
    }
    // Reached when the names ran out or the move failed; deleted stays false if the file could not
    // be deleted either.
    return {std::string(), DeleteFile(path.c_str()) != FALSE};
}

TDamagedSaveException::TDamagedSaveException(const CException& reading, std::string savePath, TDamagedSaveFate fate)
        : CException("damaged saved game: " + std::string(reading.what())), mSavePath(std::move(savePath)),
          mFate(std::move(fate)), mReason(reading.ErrorMessage()) {
    // Message() puts the reason after "because", so it must not be empty.
    if (mReason.empty())
        mReason = "the file could not be read";
    // The parameter was moved from above, so the fate is read from mFate.
    mWhat += mFate.asidePath.empty() ? (mFate.deleted ? "; deleted" : "; left in place") : "; set aside as " + mFate.asidePath;
}

std::string TDamagedSaveException::Message() const {
    std::string text = "The saved game could not be read because " + mReason + ". ";
    if (!mFate.asidePath.empty())
        text += "It has been put aside as " + mFate.asidePath + ".";
    else if (mFate.deleted)
        text += "It could not be put aside, so it has been deleted.";
    else
        text += "It could not be put aside or deleted.";
    return text;
}
