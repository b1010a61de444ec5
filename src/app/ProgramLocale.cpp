#include "app/ProgramLocale.h"

#include <clocale>

void UseProgramLocale() {
  std::setlocale(LC_ALL, "C");
  std::setlocale(LC_TIME, "");
  std::setlocale(LC_CTYPE, "");
}
