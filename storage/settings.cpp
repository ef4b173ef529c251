#include "storage/settings.h"

#include "platform/application.h"
#include "platform/files.h"
#include "storage/key_value.h"
#include "storage/parse_int_digits.h"
#include "storage/text_file_store.h"

namespace storage {
namespace {

struct Parameter {
    std::int32_t GameParameters::*field;
    const std::string& key;
};

const Parameter ParameterKeys[] = {
    {&GameParameters::fieldWidth, KeyFieldWidth},
    {&GameParameters::fieldHeight, KeyFieldHeight},
    {&GameParameters::recolorDelayMs, KeyRecolorDelay},
    {&GameParameters::reactionLimitMs, KeyReactionLimit},
};

}  // namespace

void Settings::rebuild()
{
    // Only the lines that hold a key can give a value: the last of them for
    // each key. The others are passed over, so a file of millions of lines
    // costs no more memory than its longest.
    std::vector<std::string> stored;
    const bool present = platform::entryExists(findFileInFolder(m_path).value_or(m_path));
    const bool loaded = readTextLines(m_path, [&stored](std::string&& line) {
        for (const Parameter& p : ParameterKeys) {
            if (line.find(p.key) != std::string::npos) {
                stored.push_back(std::move(line));
                return;
            }
        }
    });
    if (!loaded)
        stored.clear();

    std::vector<std::string> rebuilt{
        "[Программа: " + platform::ApplicationTitle + "]",
        "",
        "[Настройки пользователя программы]",
    };
    for (const Parameter& p : ParameterKeys)
        rebuilt.push_back(keyValueLine(stored, p.key, std::to_string(DefaultParameters.*p.field)));
    m_lines = std::move(rebuilt);

    // A file that is there but could not be read keeps its values for the
    // next start; this run goes on with the defaults.
    if (loaded || !present)
        saveTextFile(m_lines, m_path);
}

std::vector<std::string> Settings::readParameters()
{
    std::vector<std::string> problems;
    for (const Parameter& p : ParameterKeys) {
        const std::int32_t fallback = DefaultParameters.*p.field;
        try {
            const std::string text = keyValueGet(m_lines, p.key, std::to_string(fallback));
            m_parameters.*p.field = lowBits32(parseIntDigits(text));
        } catch (const platform::InvalidInteger& error) {
            problems.emplace_back(error.what());
            m_parameters.*p.field = fallback;
        }
    }
    return problems;
}

bool Settings::saveParameters()
{
    for (const Parameter& p : ParameterKeys)
        keyValueSet(m_lines, p.key, std::to_string(m_parameters.*p.field));
    return saveTextFile(m_lines, m_path);
}

}  // namespace storage
