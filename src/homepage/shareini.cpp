/*
 * Defines three namespace-level strings, each of which starts out empty.
 */
#include "homepage/shareini.h"

namespace tarnwick::shareini {

std::string IniSection;
std::string IniKey;
std::string IniValue;

}  // namespace tarnwick::shareini
