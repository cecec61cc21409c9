// Not compiled: the plug-in boundary check must refuse this include.
#include "../../pdf/DocumentSummary.h"
