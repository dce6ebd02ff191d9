// The option text that the filter manager passes to a filter: tokens
// "key:value" (or a bare key) separated by ';', at most 259 units; the
// document password travels as the token "pw:<password>". Keys match
// exactly. Working copies that may hold a password are wiped before they are
// released, and nothing here logs an option text.
#pragma once

#include "platform/base/wintypes.h"

class CQelStringW;

constexpr int kFilterOptionSize = 260;

// Copies the value of the first token whose key is key into value (room for
// kFilterOptionSize units; empty for a bare key or an empty value). FALSE when
// no token has the key, or without option text.
[[nodiscard]] BOOL GetFilterOption(WCHAR* value, const WCHAR* key, const WCHAR* options);
// Drops every password token from the text (kFilterOptionSize units), joining
// the rest with ';'. FALSE without text.
[[nodiscard]] BOOL RemovePasswordOption(WCHAR* options);
// Replaces the password tokens with one for the password. FALSE, leaving the
// text unchanged, for a password longer than 256 units; FALSE, the old
// password tokens removed, when the new token does not fit.
[[nodiscard]] BOOL SetPasswordOption(const WCHAR* password, WCHAR* options);

// The document's write-protection hash: fills hash and salt (Base64 texts)
// for the password. Made by the OOXML package code, which registers it.
using ModifyVerifierFn = void (*)(CQelStringW& hash, const WCHAR* password, CQelStringW& salt);
void SetModifyVerifier(ModifyVerifierFn verifier);

// 0 with hash and salt filled; 2 for a null or empty password; 3 for one
// longer than 255 units; 1 while no verifier is registered. Only 0 touches
// the outputs.
int HashModifyPassword(const WCHAR* password, CQelStringW& hash, CQelStringW& salt);
