// Accepts only one line of text that Windows-1250 can hold, as the key is stored in it.
#pragma once

#include <QValidator>

namespace controls {

class Cp1250Validator : public QValidator {
  public:
    using QValidator::QValidator;
    State validate(QString& input, int& pos) const override;
};

bool fitsCp1250(const QString& text);

}  // namespace controls
