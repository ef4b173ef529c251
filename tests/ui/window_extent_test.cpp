#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <ostream>

#include <QBackingStore>
#include <QGuiApplication>
#include <QMenuBar>
#include <QScreen>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include "game/motion.h"
#include "storage/game_parameters.h"
#include "storage/settings.h"
#include "ui/field_view.h"
#include "ui/game_window.h"

// For gtest's messages.
static void PrintTo(const QSize& size, std::ostream* out) { *out << size.width() << " x " << size.height(); }

namespace {

constexpr std::int32_t Huge = std::numeric_limits<std::int32_t>::max();

// A hand-edited field far beyond any screen: the game window is cut to what
// the screens can show (the offscreen screen is 800 x 600), so its backing
// store is too; every size the settings dialog makes stays whole, larger
// than the screen as it may be; the field keeps its size, so the square
// still moves over all of it and a press anywhere in the window's part of
// it reaches it.
TEST(WindowExtent, TheGameWindowIsCutToTheScreensButNeverBelowTheDialogsSizes)
{
    QSize screens;
    for (const QScreen* screen : QGuiApplication::screens())
        screens = screens.expandedTo(screen->virtualGeometry().size());
    ASSERT_TRUE(screens.width() <= 1500 && screens.height() <= 1200) << "the cases count on a small screen";

    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    storage::Settings settings((folder.path() + QStringLiteral("/settings.ini")).toStdString());
    settings.setParameters(storage::DefaultParameters);
    ui::GameWindow form(settings, (folder.path() + QStringLiteral("/history.txt")).toStdString());
    auto* field = form.findChild<ui::FieldView*>(QStringLiteral("field"));
    ASSERT_NE(field, nullptr);
    form.show();
    // No round and no name prompt here: only the sizes.
    form.findChild<QTimer*>(QStringLiteral("tickTimer"))->stop();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));

    const struct {
        const char* name;
        std::int32_t width, height;
        QSize client;
        QSize field;
    } cases[] = {
        {"the default field", 600, 500, {900, 500}, {600, 500}},
        {"the largest field the dialog makes", 1200, 1200, {1500, 1200}, {1200, 1200}},
        {"the dialog's narrowest and tallest", 400, 1200, {700, 1200}, {400, 1200}},
        {"one beyond the dialog's largest", 1201, 1201, {1500, 1200}, {1201, 1201}},
        {"8192 x 8192 by hand", 8192, 8192, {1500, 1200}, {8192, 8192}},
        {"wide and low", 8192, 300, {1500, 300}, {8192, 300}},
        {"the largest number", Huge, Huge, {1500, 1200}, {8192, 8192}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        storage::GameParameters p = storage::DefaultParameters;
        p.fieldWidth = c.width;
        p.fieldHeight = c.height;
        settings.setParameters(p);
        form.applyLayout();
        form.repaint();

        EXPECT_EQ(QSize(form.clientWidth(), form.clientHeight()), c.client);
        const int menuBar = form.findChild<QMenuBar*>()->height();
        EXPECT_EQ(form.size(), c.client + QSize(0, menuBar));
        EXPECT_EQ(form.backingStore()->size(), form.size());
        EXPECT_EQ(field->size(), c.field);
        EXPECT_EQ(game::squareRange(c.width), c.field.width() - game::SquareSpan);

        // The window's bottom-right corner over the field: a press there is the field's.
        QSignalSpy pressed(field, &ui::FieldView::pressed);
        const QSize inWindow = c.field.boundedTo(c.client);
        const QPoint corner = field->mapTo(&form, QPoint(inWindow.width() - 1, inWindow.height() - 1));
        ASSERT_TRUE(form.rect().contains(corner));
        QTest::mouseClick(form.windowHandle(), Qt::LeftButton, Qt::NoModifier, corner);
        EXPECT_EQ(pressed.count(), 1);
    }
}

}  // namespace
