#pragma once
// A saved game that cannot be read: taken out of the game's way without losing it, and told to the
// grown-up in plain words.
//
// Contract
// - Damaged content is what the saved-game stream says about its bytes (GameStream.h): the file
//   ends too soon (CFileException endOfFile) or holds what no saved game holds (any
//   CArchiveException). A file that cannot be reached (access, sharing, hardware) is not damaged:
//   it stays where it is.
// - SetDamagedSaveAside moves the file to "<name>.BAD" beside it (its extension replaced); when an
//   earlier damaged file holds that name it takes "<name>-2.BAD", then "<name>-3.BAD" and so on up
//   to "<name>-99.BAD". An earlier one is never replaced. When no name is free or the move itself
//   fails the file is deleted instead, so that it is not read again.
// - TDamagedSaveException carries what became of the file and the reading's own error in plain
//   words (CException::ErrorMessage); the application shows its Message() as it shows any error.
// Main thread only.

#include <string>

#include "platform/base/Exceptions.h"

// The most damaged saved games kept aside beside one save file.
inline constexpr int kMostDamagedSavesKept = 99;

struct TDamagedSaveFate {
    std::string asidePath; // where the file was moved; empty when it could not be
    bool deleted = false;  // not moved, and deleted instead
};

// Whether a reading's error says the file's bytes are bad (see the contract).
bool IsDamagedSaveContent(const CException& error);

// The file at the Windows path, moved aside or deleted (see the contract).
TDamagedSaveFate SetDamagedSaveAside(const std::string& path);

class TDamagedSaveException : public CException {
public:
    // `reading` is what the reading threw, `savePath` the file it read.
    TDamagedSaveException(const CException& reading, std::string savePath, TDamagedSaveFate fate);

    const std::string& SavePath() const { return mSavePath; }
    const TDamagedSaveFate& Fate() const { return mFate; }
    // The reading's own error in plain words ("the file ends too soon (it may have been cut short)").
    const std::string& Reason() const { return mReason; }
    // What the grown-up is told: that the saved game could not be read and why, and where the file
    // went ("It has been put aside as C:\TSQ\Kid00000\TSQMan.BAD.").
    std::string Message() const;
    std::string ErrorMessage() const override { return mReason; }

private:
    std::string mSavePath;
    TDamagedSaveFate mFate;
    std::string mReason;
};
