#include "platform/application.h"

#include <QCoreApplication>

namespace platform {
namespace {
std::string g_title;
int g_hintHidePause = 2500;
}  // namespace

void SetApplicationTitle(const std::string& title) { g_title = title; }
const std::string& ApplicationTitle() { return g_title; }

std::string ExeName()
{
    return QCoreApplication::applicationFilePath().toStdString();
}

void SetHintHidePause(int ms) { g_hintHidePause = ms; }
int HintHidePause() { return g_hintHidePause; }

}  // namespace platform
