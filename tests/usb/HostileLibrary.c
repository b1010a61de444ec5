/* A library as a hostile package would carry it under the USB library's name: loading it is
   enough to run its code, which leaves a mark where the test can see it. */
#include <stdio.h>
#include <stdlib.h>

__attribute__((constructor)) static void LeaveMark(void) {
  const char* mark = getenv("STOWMASTER_TEST_HOSTILE_MARK");
  if (mark == NULL) return;
  FILE* file = fopen(mark, "w");
  if (file != NULL) {
    fputs("the package's code ran\n", file);
    fclose(file);
  }
}
