/*
 * Keeps one unowned pointer to the installed user provider and answers preference requests with
 * null unless that provider reports someone signed in.
 */
#include "framework/CurrentUser.h"

namespace {
TCurrentUser* gCurrentUser = nullptr;
} // namespace

TCurrentUser* SetCurrentUser(TCurrentUser* user) {
    TCurrentUser* previous = gCurrentUser;
    gCurrentUser = user;
    return previous;
}

TCurrentUser* CurrentUser() { return gCurrentUser; }

TDatabase* SignedInUserPrefs() {
    if (!gCurrentUser || !gCurrentUser->IsSignedIn())
        return nullptr;
    return gCurrentUser->GetCurrentUserPrefs();
}
