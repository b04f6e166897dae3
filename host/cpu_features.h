// Whether this processor can run the AVX2 engine.
#pragma once

namespace vesk::host {

// Names of the features the AVX2 engine needs and this processor lacks, comma-separated; ""
// when it has them all. A constant string.
const char *missing_avx2_features();

} // namespace vesk::host
