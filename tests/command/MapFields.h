#pragma once
// The command's fields as a map from field to text: a field not in it is empty.

#include <map>
#include <string>
#include <string_view>

#include "command/CalculateCommand.h"

namespace simps::test {

class MapFields : public CalculatorFields {
public:
    std::string Text(Field field) const override {
        auto it = texts.find(field);
        return it == texts.end() ? std::string() : it->second;
    }
    void SetText(Field field, std::string_view text) override { texts[field] = std::string(text); }
    std::map<Field, std::string> texts;
};

}  // namespace simps::test
