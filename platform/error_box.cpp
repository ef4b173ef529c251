#include "platform/error_box.h"

#include <cstdio>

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

}  // namespace platform
