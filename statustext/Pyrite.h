/* Pyrite: texts for the fax server's status codes (the STATUS field of the queue tables) and
 * for the error codes of the Simple MAPI mail interface.
 *
 * Exports, in ordinal order: statusString (1), statusClass (2), statusLongString (3),
 * statusShortString (4), mapiLongString (5).
 *
 * code    the status code or MAPI error code, 32 bits; codes are looked up by their low 16 bits,
 *         a code without a row is shown with its full value as an unsigned decimal number.
 * buffer  the caller's text buffer; size is its size in bytes.
 *
 * The text functions copy the text into buffer, cut to size - 1 bytes and always terminated,
 * and return buffer. With no buffer, or a size below 20 bytes, they return the fixed text "???"
 * and leave the buffer untouched. Code 0 gives the empty text. The library keeps nothing
 * between calls.
 */
#ifndef PYRITE_H
#define PYRITE_H

#include <stdint.h>

/* The library is built with hidden visibility; only these five are exported. */
#define PYRITE_API __attribute__((visibility("default")))

#ifdef __cplusplus
extern "C" {
#endif

/* The long text of a status code; the same as statusLongString. */
PYRITE_API const char* statusString(uint32_t code, char* buffer, int size);
/* 0 for code 0, the row's class (0) for a code in the status table, 3 for any other code. */
PYRITE_API uint32_t statusClass(uint32_t code);
/* A sentence, for property pages and reports ("Unexpected status code 4711" without a row). */
PYRITE_API const char* statusLongString(uint32_t code, char* buffer, int size);
/* A few words, for list columns (the number itself without a row). */
PYRITE_API const char* statusShortString(uint32_t code, char* buffer, int size);
/* The text of a Simple MAPI error code ("Unexpected MAPI error code 7" without a row). */
PYRITE_API const char* mapiLongString(uint32_t code, char* buffer, int size);

#ifdef __cplusplus
}
#endif

#endif /* PYRITE_H */
