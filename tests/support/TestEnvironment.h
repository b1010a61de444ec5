#pragma once
// Filled in with the toolkit: the virtual-loop fixture every run test uses.
