#include "storage/settings.h"

#include "platform/application.h"
#include "platform/error_box.h"
#include "platform/files.h"
#include "storage/key_value.h"
#include "storage/parse_int_digits.h"
#include "storage/text_file_store.h"

namespace storage {
namespace {

struct Parameter {
    std::int32_t GameParameters::*Field;
    const std::string& Key;
};

const Parameter ParameterKeys[] = {
    {&GameParameters::FieldWidth, KeyFieldWidth},
    {&GameParameters::FieldHeight, KeyFieldHeight},
    {&GameParameters::RecolorDelayMs, KeyRecolorDelay},
    {&GameParameters::ReactionLimitMs, KeyReactionLimit},
};

}  // namespace

void Settings::rebuild()
{
    std::vector<std::string> stored;
    const bool present = platform::entryExists(m_path);
    const bool loaded = LoadTextFile(stored, m_path);

    std::vector<std::string> rebuilt{
        "[Программа: " + platform::ApplicationTitle + "]",
        "",
        "[Настройки пользователя программы]",
    };
    for (const Parameter& p : ParameterKeys)
        rebuilt.push_back(KeyValueLine(stored, p.Key, std::to_string(DefaultParameters.*p.Field)));
    m_lines = std::move(rebuilt);

    // A file that is there but could not be read keeps its values for the
    // next start; this run goes on with the defaults.
    if (loaded || !present)
        SaveTextFile(m_lines, m_path);
}

void Settings::readParameters()
{
    for (const Parameter& p : ParameterKeys) {
        const std::int32_t fallback = DefaultParameters.*p.Field;
        try {
            const std::string text = KeyValueGet(m_lines, p.Key, std::to_string(fallback));
            m_parameters.*p.Field = LowBits32(ParseIntDigits(text));
        } catch (const platform::InvalidInteger& error) {
            platform::showErrorBox(error.what());
            m_parameters.*p.Field = fallback;
        }
    }
}

bool Settings::saveParameters()
{
    for (const Parameter& p : ParameterKeys)
        KeyValueSet(m_lines, p.Key, std::to_string(m_parameters.*p.Field));
    return SaveTextFile(m_lines, m_path);
}

}  // namespace storage
