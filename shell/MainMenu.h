#pragma once
// The main menu, the first screen of the game program (module 'MMOD'). Once per run it plays an
// introduction animation over a black layer, then signs a user in, shows the user's name and offers
// the three games and Quit as picture buttons on a painted 640 by 480 background. Returning from a
// game shows the menu at once with the signed-in user's name.
//
// Layers, top to bottom: the play pane's own layer, the anim layer (introduction), the black layer
// (until the introduction's frame event 6000), the static layer, the background (picture 6012).
// Commands: 1000 the introduction ended (build the menu, sign in), 1001 sign in again, 1010 the
// sign-in button (posts 1001), '9mm ', 'MANC', 'GMKU' the games, 'STOP' quit. Main thread only.

#include <cstdint>
#include <memory>
#include <string>

#include "engine/animation/AnimatedSprite.h"
#include "engine/stage/Controls.h"
#include "engine/stage/Layer.h"
#include "framework/Module.h"

class TGameWorld;
class TMainMenuModule;
class TPixMapPane;

inline constexpr uint32_t kMainMenuCode = 'MMOD';
inline constexpr int32_t kMainMenuPalette = 6000;
inline constexpr int32_t kMainMenuBackground = 6012;
inline constexpr int32_t kMainMenuIntro = 6000;
inline constexpr int32_t kMainMenuAlternateIntro = 6001;
inline constexpr int32_t kIntroRevealEvent = 6000;
inline constexpr int32_t kCmdIntroEnded = 1000;
inline constexpr int32_t kCmdSignIn = 1001;
inline constexpr int32_t kCmdSignInButton = 1010;
inline constexpr uint32_t kQuitCode = 'STOP';
inline constexpr uint32_t kBlackLayerKind = 'Blak';
inline constexpr uint32_t kMainBackgroundTag = 'Main';
inline constexpr uint32_t kCaptionTag = 'CAPT';
inline constexpr TRect kCaptionRect{91, 234, 549, 272};
inline constexpr int32_t kCaptionTextHeight = 24;
inline constexpr TPoint kCaptionPressedOffset{0, 2};

// One button of the menu: its command, where it stands, its face (two cells) and its image.
struct TMainMenuButtonLayout {
    uint32_t command;
    TPoint position;
    int32_t face;
    int32_t image;
};
// The games and Quit, in the order they are made; the sign-in button (made only outside Nooktop
// mode) last.
inline constexpr TMainMenuButtonLayout kMainMenuButtons[] = {
    {'9mm ', {70, 322}, 6011, 6017},
    {'MANC', {384, 320}, 6009, 6015},
    {'GMKU', {243, 321}, 6010, 6016},
    {'STOP', {0, 424}, 6007, 6013},
};
inline constexpr TMainMenuButtonLayout kSignInButton{kCmdSignInButton, {91, 219}, 6008, 6014};

// The root pane: a press or key nothing else took goes to the module.
class TMainBackgroundPane : public TContainerPane {
public:
    TMainBackgroundPane(TMainMenuModule& module, const TRect& rect, TViewAdapter* host);
    int32_t OnButtonDown(const TMouseEvent& event) override;
    void OnKeyDown(const TKeyEvent& event) override;

private:
    TMainMenuModule& mModule;
};

// A layer that paints its area black: it hides the background while the introduction begins.
class TBlackLayer : public TLayer {
public:
    TBlackLayer(TLayer* lower, TLayer* upper) : TLayer(lower, upper, kBlackLayerKind) {}
    void Draw(TGraphicsPort& port, const TRegion& region) override;
};

// The introduction animation on the anim layer.
class TMainMenuIntro : public TAnimatedSprite {
public:
    TMainMenuIntro(TBitmapLayer* layer, TMainMenuModule& module);
    // Event 6000 removes the black layer; the end of the animation (or its stop) posts 1000 once.
    void Notify(int32_t code) override;
    // Every queued animation to its end at once (its events still come); the end is posted once.
    void Finish();

private:
    TMainMenuModule& mModule;
    bool mEnded = false;
};

// One line of text, black, 24 pixels high, centred in the pane. A label over the sign-in button:
// it takes no presses, so a click on the name reaches the button beneath.
class TCaptionPane : public TPane {
public:
    TCaptionPane(TPane* parent, const TRect& rect);
    void DrawContent(TGraphicsPort& port, const TRect* clip) override;
    bool AcceptsPoint(TPoint) const override { return false; }
    // Only a changed text is taken; with redraw the pane is invalidated.
    void SetText(const std::string& text, bool redraw);
    const std::string& Text() const { return mText; }

private:
    std::string mText;
};

// A picture button of the menu: the face's cells with the image drawn centred on them; the image is
// also the hit shape, at the button's top-left (so an image as large as one face cell is hit where
// it is drawn). It may carry a caption down while pressed.
class TMainMenuButton : public TPictureButtonPane {
public:
    // The face and image pictures the button's layout entry names; CResourceException when either is
    // missing.
    TMainMenuButton(const TMainMenuButtonLayout& spec, TPane* parent);
    ~TMainMenuButton() override;

    void DrawContent(TGraphicsPort& port, const TRect* clip) override;
    // The caption moves to its pressed position while the button is held down.
    int32_t SetState(int32_t state, bool redraw) override;
    // The caption is moved by offset while the button is pressed.
    void LinkCaption(TCaptionPane* caption, TPoint offset);

private:
    void MoveCaption(bool pressed);

    TCellStrip mImage;
    TPaneRef mCaption;
    TPoint mCaptionNormal;
    TPoint mCaptionPressed;
};

class TMainMenuModule : public TModule {
public:
    TMainMenuModule(TViewAdapter* host, TGameWorld* world);
    ~TMainMenuModule() override;

    int32_t OnCommand(int32_t id, int32_t argument) override;
    bool CanActivate() override { return true; }
    // Every pool sound stopped, the sound cache flushed, unused pictures and idle packs let go.
    void OnDeactivated() override;
    void OnScreenOpened() override { Setup(); }
    void OnScreenClosing() override;
    void OnActivated() override;
    void OnAfterActivate() override;
    TPane* CreateRootPane(TViewAdapter* host) override;
    std::unique_ptr<TPaletteRecord> LoadScreenPalette() override;
    std::string GetName() const override { return "MainMenu"; }

    // While the introduction plays: stops it (its end posts 1000) and repaints; 1. Else 0.
    int32_t OnRootButtonDown(const TMouseEvent& event);
    void OnRootKeyDown(const TKeyEvent& event);

    void Setup();
    void BuildMenu();
    void ShowUserCaption();
    void RemoveBlackLayer();

    TPixMapPane* PlayPane() const { return mPlayPane; }
    TMainMenuIntro* Intro() const { return mIntro; }
    TBlackLayer* BlackLayer() const { return mBlackLayer; }
    TAnimLayer* AnimLayer() const { return mAnimLayer; }
    TStaticLayer* StaticLayer() const { return mStaticLayer; }
    TCaptionPane* Caption() const { return mCaption; }
    // The button of a command, or null.
    TMainMenuButton* FindButton(uint32_t command) const;

private:
    void DeleteIntro();
    void ShowSignedInName();

    TGameWorld* mWorld;
    TBlackLayer* mBlackLayer = nullptr;
    TBackgroundLayer* mBackgroundLayer = nullptr;
    TStaticLayer* mStaticLayer = nullptr;
    TAnimLayer* mAnimLayer = nullptr;
    TPixMapPane* mPlayPane = nullptr; // the root pane's child
    TMainMenuIntro* mIntro = nullptr;
    uint32_t mIntroWait = 0;          // the introduction waiting for the splash picture to go (CSplashWnd)
    TCaptionPane* mCaption = nullptr; // the play pane's child
};

// Whether the introduction has been shown in this run (the program's one flag).
bool MainMenuIntroShown();
void SetMainMenuIntroShown(bool shown);

// Registers the main menu's maker for 'MMOD' with the world.
void RegisterMainMenuModule();
