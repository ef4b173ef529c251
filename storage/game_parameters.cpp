#include "storage/game_parameters.h"

#include "common/parse_int_digits.h"
#include "platform/error_box.h"
#include "storage/key_value.h"

namespace storage {

StorageState Storage;

void ReadGameParameters()
{
    struct Parameter {
        std::int32_t StorageState::*Field;
        const std::string& Key;
        std::int32_t Default;
    };
    const Parameter parameters[] = {
        {&StorageState::FieldWidth, KeyFieldWidth, DefaultFieldWidth},
        {&StorageState::FieldHeight, KeyFieldHeight, DefaultFieldHeight},
        {&StorageState::RecolorDelayMs, KeyRecolorDelay, DefaultRecolorDelayMs},
        {&StorageState::ReactionLimitMs, KeyReactionLimit, DefaultReactionLimitMs},
    };
    for (const Parameter& p : parameters) {
        try {
            const std::string text = KeyValueGet(Storage.SettingsList, p.Key, std::to_string(p.Default));
            Storage.*p.Field = common::LowBits32(common::ParseIntDigits(text));
        } catch (const platform::EConvertError& error) {
            platform::ShowErrorBox(error.what());
            Storage.*p.Field = p.Default;
        }
    }
}

}  // namespace storage
