// Steps of the run that are not built yet; each is replaced by its real file as it lands.
#include "receiver/ReceiverLink.h"

bool CreateToppyLink() { return true; }
bool CheckToppyComms() { return true; }
void CloseToppyLink() {}
