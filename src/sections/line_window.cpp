#include "config.h"

#if VESK_HAS_AVX2

#include "sections/line_window.h"
#include "text/block_load.h"

namespace vesk {
namespace VESK_IMPLEMENTATION {

// make_list_line_bytes' values, constant initialised.
const ListLineBytes list_line_bytes = {repeated_bytes(','),
                                       {repeated_bytes(0x50), repeated_bytes(0x89)}};

} // namespace VESK_IMPLEMENTATION
} // namespace vesk

#endif
