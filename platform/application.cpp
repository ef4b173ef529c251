#include "platform/application.h"

#include <QCoreApplication>

namespace platform {
namespace {
std::string g_title;
std::string g_exeNameForTest;
int g_hintHidePause = 2500;
}  // namespace

void SetApplicationTitle(const std::string& title) { g_title = title; }
const std::string& ApplicationTitle() { return g_title; }

std::string ExeName()
{
    if (!g_exeNameForTest.empty())
        return g_exeNameForTest;
    return QCoreApplication::applicationFilePath().toStdString();
}

void SetExeNameForTest(const std::string& path) { g_exeNameForTest = path; }

void SetHintHidePause(int ms) { g_hintHidePause = ms; }
int HintHidePause() { return g_hintHidePause; }

}  // namespace platform
