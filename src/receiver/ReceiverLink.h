#pragma once

// The life of the receiver link, dispatched by connection mode.
bool CreateToppyLink();
bool CheckToppyComms();
void CloseToppyLink();
