#pragma once

// The display read-offs of the catalog's records (pack levels, an offer failure's code) are
// declared with those records in catalog_models.h, which views may include; this header only
// forwards to it for the files that still name it.

#include "data/repositories/catalog_models.h"
