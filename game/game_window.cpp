/*
 * Drives the game from a timer and shows its state in a field and two labels. The menu handlers
 * and the mouse press mainly change the shared Game state; the next tick reads that state and
 * draws the matching screen or moves the square. Settings come from storage and reach the controls
 * through ApplyLayout, which runs at creation and again after the settings dialog. The timer
 * starts last in the constructor, when the controls, the parameters and the layout are in place.
 */
#include "game/game_window.h"

#include <algorithm>

#include <QAction>
#include <QMenu>
#include <QMenuBar>

#include "common/input_dialog.h"
#include "common/time_text.h"
#include "game/field_drawing.h"
#include "game/game_rules.h"
#include "game/help_window.h"
#include "platform/application.h"
#include "platform/fonts.h"
#include "platform/qt_text.h"
#include "storage/game_parameters.h"
#include "storage/settings_dialog.h"

namespace game {

TForm2* Form2 = nullptr;

namespace {

constexpr int TickMs = 50;

QLabel* StatusLabel(QWidget* parent, int top, const char* color)
{
    auto* label = new QLabel(parent);
    // The player's name is shown as typed, never as markup.
    label->setTextFormat(Qt::PlainText);
    label->setFont(platform::SansFont(19));
    label->setStyleSheet(QStringLiteral("color: %1;").arg(QLatin1String(color)));
    label->move(0, top);
    return label;
}

}  // namespace

TForm2::TForm2(QWidget* parent) : TForm(parent)
{
    SetBorderStyle(platform::BorderStyle::Single, true);
    setFont(platform::SansFont(11));

    Label1 = new platform::TPaintLabel(Client(), platform::clWhite);
    Label1->OnMouseDown = [this] { Label1MouseDown(); };

    MainMenu1 = CreateMenuBar();
    N1 = MainMenu1->addMenu(QStringLiteral("Игра"));
    N2 = N1->addAction(QStringLiteral("Новая игра"), this, &TForm2::N2Click);
    N2->setShortcut(QKeySequence(Qt::Key_F2));
    N4 = N1->addSeparator();
    N5 = N1->addAction(QStringLiteral("Параметры..."), this, &TForm2::N5Click);
    N5->setShortcut(QKeySequence(Qt::Key_F5));
    N6 = N1->addSeparator();
    N14 = N1->addAction(QStringLiteral("Выход"), this, &TForm2::N14Click);
    N14->setShortcut(QKeySequence(Qt::ALT | Qt::Key_F4));
    N15 = MainMenu1->addMenu(QStringLiteral("Справка"));
    N16 = N15->addAction(QStringLiteral("Вызов справки..."), this, &TForm2::N16Click);
    N16->setShortcut(QKeySequence(Qt::Key_F1));

    Timer1 = new QTimer(this);
    Timer1->setTimerType(Qt::PreciseTimer);
    Timer1->setInterval(TickMs);
    connect(Timer1, &QTimer::timeout, this, &TForm2::Timer1Timer);

    // Created after Label1, the labels lie above it where they overlap. Their x of 0 is
    // provisional until ApplyLayout moves them beside the field.
    Label3 = StatusLabel(Client(), 64, "#ff0000");
    Label2 = StatusLabel(Client(), 8, "#008000");

    FormCreate();
    Timer1->start();
}

// The parameters are read before ApplyLayout, which takes the field size from them. The empty name
// together with StateWelcome makes the first visible tick ask for a name.
void TForm2::FormCreate()
{
    setWindowTitle(platform::ToQt(platform::ApplicationTitle()));
    storage::RebuildSettingsFile();
    storage::CreateHistoryFile();
    SetStatus(Label2, "Нет имени игрока!");
    SetStatus(Label3, "");
    Game.PlayerName.clear();
    Game.GameState = StateWelcome;
    storage::ReadGameParameters();
    ApplyLayout();
}

void TForm2::ApplyLayout()
{
    const storage::StorageState& s = storage::Storage;
    const auto extent = [](long long v) { return static_cast<int>(std::clamp<long long>(v, 0, platform::MaxWindowExtent)); };
    Label1->SetBounds(0, 0, extent(s.FieldWidth), extent(s.FieldHeight));
    // The sum is made in 64 bits, so a width near the 32-bit maximum cannot overflow before extent
    // cuts it. A field 300 wide puts the labels at 304.
    const int left = extent(static_cast<long long>(s.FieldWidth) + 4);
    Label2->move(left, Label2->y());
    Label3->move(Label2->x(), Label3->y());
    // The minimums keep room for the labels beside a small field: 200 x 100 gives a client area of
    // 550 x 120, while 400 x 300 gives 700 x 300.
    SetClientSize(std::max<long long>(250, s.FieldWidth) + 300, std::max<long long>(120, s.FieldHeight));
}

void TForm2::SetStatus(QLabel* label, const std::string& text)
{
    const QString q = platform::ToQtLines(text);
    // The timer sends the same text again on tick after tick, so an unchanged one ends here
    // without a new layout.
    if (label->text() == q)
        return;
    label->setText(q);
    // No layout manager sizes the label; without this a longer text would be cut to the old size.
    label->adjustSize();
}

void TForm2::DrawScreenOnce(const std::vector<ScreenText>& texts)
{
    platform::TCanvas& canvas = Label1->Canvas();
    // Equal texts are not enough: a square may have been drawn over the field since the same
    // screen was last shown. The generation is stored after DrawScreen, so that the drawing itself
    // does not count as a change.
    if (texts == m_lastScreen && canvas.Generation() == m_lastScreenGeneration)
        return;
    DrawScreen(canvas, texts);
    m_lastScreen = texts;
    m_lastScreenGeneration = canvas.Generation();
}

void TForm2::N2Click()
{
    Game.GameState = StatePlaying;
    // Repainting before StartRound keeps its duration out of the recolour delay, which StartRound
    // counts from the clock reading it takes.
    Label1->RepaintNow();
    StartRound();
    SetStatus(Label2, StatusText("Ждите красного квадрата!"));
}

void TForm2::N5Click()
{
    // A running round is abandoned without a history line. The layout is applied again afterwards
    // because the field size may have changed in the dialog.
    Game.GameState = StateWelcome;
    if (storage::Form3)
        storage::Form3->ShowModal();
    Label1->RepaintNow();
    ApplyLayout();
}

void TForm2::N14Click() { close(); }

void TForm2::N16Click()
{
    Game.GameState = StateWelcome;
    if (Form4)
        Form4->ShowModal();
}

void TForm2::Timer1Timer()
{
    // While the window is hidden no name is asked for and a round does not move on.
    if (!isVisible())
        return;
    platform::TCanvas& canvas = Label1->Canvas();

    if (Game.GameState == StateWelcome) {
        // A tick arriving while the name is being asked for would find it still empty and ask
        // again, so the timer rests until the answer is stored.
        Timer1->stop();
        if (Game.PlayerName.empty()) {
            Game.PlayerName = common::AskPlayerName();
            // The default name also ends the asking: from here on the name is no longer empty, and
            // later welcome ticks skip this block.
            if (Game.PlayerName.empty())
                Game.PlayerName = DefaultPlayerName;
            storage::AppendHistoryLine(storage::NameLine(Game.PlayerName, common::NowText()));
        }
        Timer1->start();
        DrawScreenOnce(WelcomeScreen(Label1->width(), Label1->height()));
        SetStatus(Label2, StatusText("Выберите действие!"));
        SetStatus(Label3, "F2 - новая игра\rF5 - параметры игры");
    }

    if (Game.GameState == StatePlaying) {
        // The old square is painted over in the field's colour before MotionStep changes the
        // coordinates; afterwards its place would be lost and a trail would remain.
        DrawSquare(canvas, PixelOf(Game.SquareX), PixelOf(Game.SquareY), Label1->Color());
        MotionStep();
        const bool recoloured = RecolorTest();
        if (recoloured)
            SetStatus(Label2, StatusText("Нажимайте!"));
        DrawSquare(canvas, PixelOf(Game.SquareX), PixelOf(Game.SquareY), Game.SquareColor);
        if (recoloured) {
            // The reaction runs from the moment the red square reaches the
            // screen, not from before it was drawn.
            Label1->RepaintChanged();
            RecolourShown();
        }
    }

    if (Game.GameState == StateWon) {
        DrawScreenOnce(WinScreen());
        SetStatus(Label2, StatusText("УРА!"));
    }

    if (Game.GameState == StateLost) {
        DrawScreenOnce(LossScreen());
        SetStatus(Label2, StatusText("Вы проиграли!"));
    }

    Label1->RepaintChanged();
}

// The result of Click can be ignored: without a running round it changes nothing, and after a
// decided one the next tick shows the win or loss screen.
void TForm2::Label1MouseDown() { Click(); }

}  // namespace game
