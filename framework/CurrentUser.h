#pragma once
// The signed-in user as the framework sees it: the name, whether anyone is signed in, the user's
// folder and preferences database. The user roster of the shell provides it and installs it when
// it is made; tests install a user of their own. With nothing installed nobody is signed in.
// Main thread only.

#include <string>

#include "platform/base/Seam.h"

class TDatabase;

class TCurrentUser {
public:
    virtual ~TCurrentUser() = default;
    virtual bool IsSignedIn() const = 0;
    virtual std::string GetCurrentUserName() const = 0;
    // The user's folder as a Windows path without a trailing backslash; empty when the current
    // name has no folder.
    virtual std::string GetCurrentUserFolder() const = 0;
    // The user's preferences database, opened on demand and owned by the provider; null when it
    // cannot be had (no folder). The pointer is valid until the current user changes.
    virtual TDatabase* GetCurrentUserPrefs() = 0;
};

// Installs the provider (not owned; null: nobody signed in) and returns the previous one.
TCurrentUser* SetCurrentUser(TCurrentUser* user);
TCurrentUser* CurrentUser();
using ScopedCurrentUser = platform::ScopedSeam<&SetCurrentUser>;

// The signed-in user's preferences database, or null when nobody is signed in or the user has
// none.
TDatabase* SignedInUserPrefs();
