// Defines the interface identifiers of every VST3 interface the probe uses, once.
#define INIT_CLASS_IID
#include "Vst3Interfaces.h"
