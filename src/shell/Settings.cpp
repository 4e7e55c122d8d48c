/*
 * Stores three settings both as given and as fields cut or space-filled to a fixed width; changes
 * must go through the setters to keep the two in step.
 */
#include "shell/Settings.h"

namespace velmora {

std::string Settings::padded(const std::string& value, std::size_t width) {
    // With width 5, "ab" gains three spaces and "abcdefg" becomes "abcde".
    std::string out = value.substr(0, width);
    out.resize(width, ' ');
    return out;
}

void Settings::setLanguage(const std::string& value) {
    language = value;
    languageField = padded(value, kLanguageFieldWidth);
}

void Settings::setWorkDirectory(const std::string& value) {
    workDirectory = value;
    workDirectoryField = padded(value, kPathFieldWidth);
}

void Settings::setDestinationPacket(const std::string& value) {
    destinationPacket = value;
    destinationField = padded(value, kPathFieldWidth);
}

}  // namespace velmora
