#pragma once
// The hidden key-sequence watcher and the maker window it opens. Shift with
// the arming letter, then fourteen keys (six letters, then eight digits,
// main row or keypad alike) with less than five seconds between accepted
// keys, open the maker window modally from inside a watcher tick.

#include <array>
#include <functional>
#include <memory>

#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QTimer>

#include "platform/clock.h"
#include "platform/form.h"

namespace common {

// The team's choices: the chord, the sequence, who made the program.
inline constexpr int ArmingKey = 'K';
inline constexpr int SequenceLength = 14;
// Six letters, then eight digits given by their main-row keys; the keypad
// digit counts the same.
inline constexpr std::array<int, SequenceLength> SequenceKeys = {
    'T', 'I', 'R', 'Z', 'E', 'L', '7', '3', '5', '1', '9', '0', '2', '4',
};
inline constexpr int FirstDigitPosition = 7;
extern const char* const MakerName;
// Paragraphs separated by carriage returns.
extern const char* const MakerPersonalText;

inline constexpr int WatchIntervalMs = 10;
inline constexpr int SequenceTimeoutMs = 5000;

inline constexpr int PortraitWidth = 205;
inline constexpr int PortraitHeight = 256;
inline constexpr int MakerWindowWidth = 400;  // outer, frame included
inline constexpr int MakerButtonWidth = 100;
inline constexpr int MakerButtonHeight = 25;

// The maker's portrait, drawn in code: 24-bit, PortraitWidth x PortraitHeight.
QImage MakerPortrait();

// Carries the portrait and is never shown; made anew for each showing of
// the maker window and freed after it.
class TNewForm : public platform::TForm {
    Q_OBJECT
public:
    explicit TNewForm(QWidget* parent = nullptr);

    QLabel* Image1;  // sized to its picture
};

extern TNewForm* NewForm;

// One class in two roles: the watcher made at start, and a short-lived
// maker-window object for each showing.
class tFotoAutor {
public:
    // Watcher role: the 10 ms WatcherTimer runs from creation on. The timer
    // belongs to the application and is never freed by this object.
    static std::unique_ptr<tFotoAutor> CreateWatcher();
    // Maker-window role: builds the window, shows it modally and returns
    // after it closed. The caller destroys the object at once.
    static std::unique_ptr<tFotoAutor> CreateMakerWindow();

    tFotoAutor(const tFotoAutor&) = delete;
    tFotoAutor& operator=(const tFotoAutor&) = delete;
    virtual ~tFotoAutor() { Destroy(); }

    void WatchKeys();
    void CloseMakerWindow();
    void WatchCloseKeys();

    platform::TForm* MakerForm = nullptr;
    QLabel* MakerPicture = nullptr;
    QPushButton* MakerButton = nullptr;
    QLabel* MakerText = nullptr;
    QTimer* WatcherTimer = nullptr;
    QTimer* CloseKeyTimer = nullptr;
    // Index 0: the arming chord was seen; index k: the k-th key was accepted.
    std::array<bool, SequenceLength + 1> SequenceFlags{};
    platform::TDateTime LastKeyMoment = 0;

private:
    tFotoAutor() = default;
    void BuildMakerWindow();
    bool PositionKeyHeld(int position) const;
    // Frees the maker window with its controls and the close-key timer.
    void Destroy();

    QMetaObject::Connection m_watchConnection;
};

// The single watcher, made by the common unit's start-up; lives for the run.
extern tFotoAutor* KeySequenceWatcher;

// Test seam: replaces the maker window's modal showing. The function gets
// the built window's object; the window counts as closed when it returns.
// An empty function restores the real modal showing.
void SetMakerWindowShowing(std::function<void(tFotoAutor&)> show);

}  // namespace common
