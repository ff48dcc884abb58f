// Method execution in the reference host: the execution object a method body
// receives as Obj, the built-in services bound to it, the character arrays and
// locals lists bodies create, and what one run leaves behind (the exchanges
// with the instrument and the prompts shown). The calls a body makes appear in
// the call recorder, with their results.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "host/reference_host/hartcomps.h"

namespace host {

// How the host runs one method.
struct MethodRunSettings {
  // 0: never aborted; k >= 1: the execution counts as aborted from its k-th
  // abort check on, the checks of nested bodies included.
  std::int32_t abort_at = 0;
  // The abort-method list, in the order the methods are to run. Names are
  // taken as they stand; a name of no method stays in the list.
  std::vector<std::string> abort_methods;
};

// One data item of an exchange: a variable (ref; "" when the reference was
// set to none) or a constant, with the value sent or received.
struct ExchangeItem {
  bool constant = false;
  std::string ref;
  Variant value;
};

struct ExchangeRecord {
  std::int32_t command = 0;
  std::int32_t transaction = 0;
  std::vector<ExchangeItem> request;
  std::vector<ExchangeItem> reply;  // what the instrument answered, in reply order
  std::int32_t response_code = 0;
  std::int32_t device_status = 0;
};

struct MethodTranscript {
  std::string method;
  std::vector<ExchangeRecord> exchanges;
  std::vector<std::string> prompts;  // every text shown, response-status texts included
  std::int32_t abort_checks = 0;
  bool aborted = false;  // the body ended through the abort processing
};

// The section of a multi-language text for a language ("en", "de", "fr",
// "kt", "it"): the default text first, or "|en|"; "|049" starts the German
// text of the two-language form. A language the text lacks gets the English.
std::string DictionarySection(const std::string& text, const std::string& language);

// Cuts a text to at most `size` bytes at the last whole UTF-8 character that fits.
std::string FitUtf8(const std::string& text, std::size_t size);

namespace detail {
// The host-library classes bodies create.
ComPtr<IUnknown> NewMethodCharArray();
ComPtr<IUnknown> NewKeyedCollection();
// IComponentModel.GetBuiltins of the reference host.
ComPtr<IMethodBuiltins> BuiltinsFor(const ComPtr<IUnknown>& obj, const std::string& name);
}  // namespace detail

}  // namespace host
