/* The one function this build's Boehm runtime replaces. Debian's Mono 6.8 Boehm runtime asserts in
 * mono_gc_get_card_table ("should not be reached at boehm-gc.c"), and its loader of ahead-of-time
 * images calls it for every image it accepts, to compare the card table the image was compiled for:
 * any image loaded aborts the process. The Boehm collector keeps no card table, and images compiled
 * for it record a shift and a mask of 0: the answer here, which the loader then finds equal. */

#include <stddef.h>
#include <stdint.h>

uint8_t* mono_gc_get_card_table(int* shift_bits, void** card_mask);

uint8_t* mono_gc_get_card_table(int* shift_bits, void** card_mask)
{
    *shift_bits = 0;
    *card_mask = NULL;
    return NULL;
}
