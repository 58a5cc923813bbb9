// QD_Types declares types only; this source keeps the one-header-one-source layout.
#include "QD_Types.h"
