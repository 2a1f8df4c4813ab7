/*
 * Forces the machine into being at startup and turns a file failure there into an error box plus a
 * false return, while other exception types pass through.
 */
#include "platform/user/ProgramMachine.h"

#include "platform/base/Exceptions.h"
#include "platform/machine/Machine.h"
#include "platform/user/MessageBox.h"

#include <cctype>

namespace platform {

bool StartProgramMachine(std::string* why) {
    try {
        CurrentMachine();
        return true;
    } catch (const CFileException& e) {
        std::string reason = e.ErrorMessage();
        // The unsigned char cast keeps toupper defined for negative chars, such as UTF-8 bytes.
        if (!reason.empty())
            reason[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(reason[0])));
        if (!e.m_strDetail.empty())
            reason += " (" + e.m_strDetail + ")";
        const std::string text = "The program cannot start: a file of the machine it runs on cannot be used.\n\n" +
                                 e.m_strFileName + "\n" + reason + ".\n\nMend it or move it away, then start the program again.";
        MessageBox(nullptr, text.c_str(), "Cannot Start", MB_OK | MB_ICONHAND);
        // A null why skips this; the box has been shown either way.
        if (why)
            *why = e.what();
        return false;
    }
}

} // namespace platform
