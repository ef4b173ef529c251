/*
 * Routes error messages through one shared handler slot, which both the setter and the scoped
 * guard overwrite.
 */
#include "platform/error_box.h"

#include <cstdio>
#include <utility>

namespace platform {
namespace {
std::function<void(const std::string&)>& installedHandler()
{
    // Built on the first call, so static initializers elsewhere can already use it.
    static std::function<void(const std::string&)> handler;
    return handler;
}
}  // namespace

void showErrorBox(const std::string& message)
{
    if (installedHandler()) {
        installedHandler()(message);
        return;
    }
    std::fprintf(stderr, "%s\n", message.c_str());
}

void setErrorBoxHandler(std::function<void(const std::string&)> handler) { installedHandler() = std::move(handler); }

ScopedErrorBoxHandler::ScopedErrorBoxHandler(std::function<void(const std::string&)> handler)
    : m_previous(std::exchange(installedHandler(), std::move(handler)))
{
}

// Discards any handler set meanwhile, so nested guards must end in reverse order.
ScopedErrorBoxHandler::~ScopedErrorBoxHandler() { installedHandler() = std::move(m_previous); }

}  // namespace platform
