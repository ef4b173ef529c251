#include "game/fonts.h"

#include <QStringList>

namespace game {

QFont sansFont(int pixelHeight, bool bold)
{
    QFont font;
    // Liberation Sans keeps Arial's narrow widths, so captions fit the
    // stretches their windows give them; DejaVu Sans is the last resort.
    font.setFamilies({QStringLiteral("MS Sans Serif"), QStringLiteral("Liberation Sans"), QStringLiteral("DejaVu Sans"),
                      QStringLiteral("Sans Serif")});
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(pixelHeight > 0 ? pixelHeight : 1);
    font.setBold(bold);
    return font;
}

int pointsToPixels(int points)
{
    // MulDiv(points, 96, 72): rounded half away from zero.
    const long long num = static_cast<long long>(points) * 96;
    return static_cast<int>(num >= 0 ? (num + 36) / 72 : -((-num + 36) / 72));
}

}  // namespace game
