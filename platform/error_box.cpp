#include "platform/error_box.h"

#include <cstdio>
#include <utility>

namespace platform {
namespace {
std::function<void(const std::string&)>& Handler()
{
    static std::function<void(const std::string&)> handler;
    return handler;
}
}  // namespace

void ShowErrorBox(const std::string& message)
{
    if (Handler()) {
        Handler()(message);
        return;
    }
    std::fprintf(stderr, "%s\n", message.c_str());
}

void SetErrorBoxHandler(std::function<void(const std::string&)> handler) { Handler() = std::move(handler); }

ScopedErrorBoxHandler::ScopedErrorBoxHandler(std::function<void(const std::string&)> handler)
    : m_previous(std::exchange(Handler(), std::move(handler)))
{
}

ScopedErrorBoxHandler::~ScopedErrorBoxHandler() { Handler() = std::move(m_previous); }

}  // namespace platform
