/*
 * Supplies the objects a device-description method body works with: a character array, a keyed
 * collection of locals, an execution that carries the host, model, settings and transcript, and
 * built-ins that record each call and reach the host's values. Sending a command goes through
 * ReferenceHost::Exchange. That function builds the request from the described transaction, lets
 * the simulated instrument answer, and stores the reply items back into the host. RunMethod
 * creates one execution, hands it to the model to run the body, and returns the transcript the
 * built-ins filled. FitUtf8 and DictionarySection are the text helpers the built-ins use.
 */
#include "host/reference_host/method_run.h"

#include <cctype>
#include <cmath>
#include <map>

#include "host/reference_host/instrument.h"
#include "host/reference_host/recorder.h"
#include "host/reference_host/reference_host.h"
#include "host/support/text.h"

namespace host {

namespace {

// The automation overflow code, raised by ToInt16 when a value does not fit.
constexpr HRESULT DISP_E_OVERFLOW = static_cast<HRESULT>(0x8002000A);

// The error source is the class name behind a fixed component prefix, so each error names the
// object that raised it.
[[noreturn]] void Fail(const char* cls, HRESULT hr, const std::string& what) {
  throw AutomationError(hr, std::string("QRVHartComps.") + cls, what);
}

// Strings are recorded exactly as RecordArg renders them, so quoting stays the same in every
// record.
std::string Quoted(const std::string& text) { return RecordArg(text); }

// ---------------------------------------------------------------- character array and locals

class MethodCharArray : public Object<IMethodCharArray> {
 public:
  // A negative count is refused. Growing pads with zero bytes, and shrinking drops the tail.
  void SetSize(std::int32_t count) override {
    RecordCall("IMethodCharArray", "SetSize", {RecordArg(count)});
    if (count < 0) Fail("MethodCharArray", E_INVALIDARG, "a size of " + std::to_string(count) + " elements");
    bytes_.resize(static_cast<std::size_t>(count), 0);
  }
  // Zeroes the whole array first, so no bytes of a longer earlier string remain after the new one.
  // A text that fills every byte has no terminating zero, and Text then stops at the end of the
  // array.
  void SetString(const std::string& text) override {
    RecordCall("IMethodCharArray", "SetString", {Quoted(text)});
    const std::string fitted = FitUtf8(text, bytes_.size());
    std::fill(bytes_.begin(), bytes_.end(), 0);
    std::copy(fitted.begin(), fitted.end(), bytes_.begin());
  }
  std::string GetString() override {
    auto handle = RecordCall("IMethodCharArray", "GetString");
    std::string text = Text();
    RecordResult(handle, Quoted(text));
    return text;
  }
  // Only this getter is recorded. GetSize and SetElement write nothing to the record, so Send's
  // filling of the status array shows only as the Send call itself.
  void GetElement(std::int32_t index, std::uint8_t& value) override {
    auto handle = RecordCall("IMethodCharArray", "GetElement", {RecordArg(index)});
    Check(index);
    value = bytes_[static_cast<std::size_t>(index)];
    RecordResult(handle, RecordArg(static_cast<std::int32_t>(value)));
  }
  std::int32_t GetSize() override { return static_cast<std::int32_t>(bytes_.size()); }
  void SetElement(std::int32_t index, std::uint8_t value) override {
    Check(index);
    bytes_[static_cast<std::size_t>(index)] = value;
  }

  // Reads up to the first zero byte, or to the end of the array if there is none.
  std::string Text() const {
    std::string text;
    for (std::uint8_t b : bytes_) {
      if (b == 0) break;
      text.push_back(static_cast<char>(b));
    }
    return text;
  }

 private:
  void Check(std::int32_t index) const {
    if (index < 0 || index >= static_cast<std::int32_t>(bytes_.size()))
      Fail("MethodCharArray", E_INVALIDARG,
           "element " + std::to_string(index) + " of an array of " + std::to_string(bytes_.size()));
  }
  std::vector<std::uint8_t> bytes_;
};

// Each entry holds either an object or a pointer to the caller's 32-bit variable. The variable
// must outlive any reading of its entry.
class KeyedCollection : public Object<IKeyedCollection> {
 public:
  void AddObject(ComPtr<IUnknown> item, const std::string& key) override {
    RecordCall("IKeyedCollection", "AddObject", {RecordObjectArg(item.Get()), Quoted(key)});
    Add({key, std::move(item), nullptr});
  }
  void AddLongReference(std::int32_t& item, const std::string& key) override {
    RecordCall("IKeyedCollection", "AddLongReference", {RecordArg(item), Quoted(key)});
    Add({key, {}, &item});
  }
  std::int32_t Count() override { return static_cast<std::int32_t>(entries_.size()); }
  std::string Key(std::int32_t index) override { return At(index).key; }
  // Reads the variable through its pointer at call time, so later changes made by the method body
  // show up here.
  Variant Item(std::int32_t index) override {
    const Entry& e = At(index);
    return e.value ? Variant::Long(*e.value) : Variant::Object(e.object);
  }

 private:
  struct Entry {
    std::string key;
    ComPtr<IUnknown> object;
    std::int32_t* value;
  };
  // A duplicate key raises E_INVALIDARG. Entries keep insertion order, which Key and Item index.
  void Add(Entry e) {
    for (const auto& existing : entries_)
      if (existing.key == e.key) Fail("KeyedCollection", E_INVALIDARG, "the key '" + e.key + "' is already taken");
    entries_.push_back(std::move(e));
  }
  const Entry& At(std::int32_t index) const {
    if (index < 0 || index >= static_cast<std::int32_t>(entries_.size()))
      Fail("KeyedCollection", E_INVALIDARG, "no entry at " + std::to_string(index));
    return entries_[static_cast<std::size_t>(index)];
  }
  std::vector<Entry> entries_;
};

// ---------------------------------------------------------------- execution and built-in services

class MethodExecution : public Object<IMethodExecution> {
 public:
  // serial_ comes from a counter shared by every execution and is used only to make each label
  // distinct.
  MethodExecution(ReferenceHost& host, IDDDataModel& model, const std::string& method, MethodRunSettings settings)
      : host(host), model(model), settings(std::move(settings)), serial_(++count_) {
    transcript.method = method;
  }
  std::string GetLabel() override { return "<execution " + std::to_string(serial_) + ">"; }

  ReferenceHost& host;
  IDDDataModel& model;
  MethodRunSettings settings;
  MethodTranscript transcript;

 private:
  std::int32_t serial_;
  static inline std::int32_t count_ = 0;
};

// A value as a 16-bit integer, as an automation host converts it: whole
// numbers as they are, reals rounded half to even; out of range is an overflow.
std::int16_t ToInt16(const Variant& v, const std::string& name) {
  double d = 0;
  if (v.IsWhole()) {
    d = static_cast<double>(v.ToInt64());
  } else {
    d = v.ToDouble();
    if (!std::isnan(d)) d = std::nearbyint(d);
  }
  if (std::isnan(d) || d < INT16_MIN || d > INT16_MAX)
    Fail("MethodBuiltins", DISP_E_OVERFLOW,
         "the value of '" + name + "' (" + Excerpt(v.Describe()) + ") does not fit a 16-bit integer");
  return static_cast<std::int16_t>(d);
}

// Holds the execution by ComPtr, so the host, model and transcript it reaches stay reachable for
// as long as these built-ins live.
class MethodBuiltins : public Object<IMethodBuiltins, IMethodBuiltins2> {
 public:
  MethodBuiltins(ComPtr<MethodExecution> execution, std::string name)
      : x_(std::move(execution)), name_(std::move(name)) {}

  std::string GetMethodName() override { return name_; }

  // This and the next four setters only record their arguments and change nothing.
  void SetAllResponseCodesAction(std::int32_t action) override {
    RecordCall("IMethodBuiltins", "SetAllResponseCodesAction", {RecordArg(action)});
  }
  void SetDeviceStatusAction(std::int32_t mask, std::int32_t action) override {
    RecordCall("IMethodBuiltins", "SetDeviceStatusAction", {RecordArg(mask), RecordArg(action)});
  }
  void SetXmtrAllResponseCodesAction(std::int32_t action) override {
    RecordCall("IMethodBuiltins", "SetXmtrAllResponseCodesAction", {RecordArg(action)});
  }
  void SetXmtrDeviceStatusAction(std::int32_t mask, std::int32_t action) override {
    RecordCall("IMethodBuiltins", "SetXmtrDeviceStatusAction", {RecordArg(mask), RecordArg(action)});
  }
  void SetNumberOfRetries(std::int16_t count) override {
    RecordCall("IMethodBuiltins", "SetNumberOfRetries", {RecordArg(count)});
  }

  std::int16_t GetIntValue(const std::string& name) override { return Read("GetIntValue", name); }
  // Shares Read with GetIntValue, so a long value also has to fit 16 bits.
  std::int16_t GetLongValue(const std::string& name) override { return Read("GetLongValue", name); }
  void GetFloatValue(const std::string& name, double& value) override {
    auto handle = RecordCall("IMethodBuiltins", "GetFloatValue", {Quoted(name)});
    QuietHost quiet;
    value = x_->host.GetValue(name).ToDouble();
    RecordResult(handle, RecordArg(Variant::Double(value)));
  }
  bool AssignInt(const std::string& name, std::int16_t value) override {
    return Assign("AssignInt", name, Variant::Integer(value), RecordArg(value));
  }
  // The 16-bit argument is stored as a Long variant. Like every assignment here it reports true,
  // and a failing SetValue surfaces as an exception instead of false.
  bool AssignLong(const std::string& name, std::int16_t value) override {
    return Assign("AssignLong", name, Variant::Long(value), RecordArg(value));
  }
  // Copies the source value as it is, with no conversion to the destination's type.
  bool AssignVar(const std::string& destination, const std::string& source) override {
    auto handle = RecordCall("IMethodBuiltins", "AssignVar", {Quoted(destination), Quoted(source)});
    QuietHost quiet;
    x_->host.SetValue(destination, x_->host.GetValue(source));
    RecordResult(handle, RecordArg(true));
    return true;
  }
  // Records the call and returns 0; nothing is saved.
  std::int32_t SaveValues() override {
    RecordResult(RecordCall("IMethodBuiltins", "SaveValues"), RecordArg(std::int32_t{0}));
    return 0;
  }

  // A missing array raises E_POINTER. An array with fewer than two elements fails in SetElement's
  // bounds check. Each code is cut to its low byte.
  std::int32_t Send(std::int16_t command, ComPtr<IMethodCharArray>& status) override {
    auto handle = RecordCall("IMethodBuiltins", "Send", {RecordArg(command), RecordObjectArg(status.Get())});
    QuietHost quiet;
    if (!status) Fail("MethodBuiltins", E_POINTER, "Send without a status array");
    const ExchangeRecord& e = Exchange(command, std::nullopt);
    status->SetElement(0, static_cast<std::uint8_t>(e.response_code));
    status->SetElement(1, static_cast<std::uint8_t>(e.device_status));
    if (status->GetSize() > 2) status->SetElement(2, 0);
    RecordResult(handle, RecordArg(e.response_code));
    return e.response_code;
  }
  // Chooses the transaction by its number; Send instead lets the host take the first described
  // transaction.
  std::int32_t SendCommandTrans(std::int16_t command, std::int16_t transaction) override {
    auto handle = RecordCall("IMethodBuiltins", "SendCommandTrans", {RecordArg(command), RecordArg(transaction)});
    QuietHost quiet;
    const ExchangeRecord& e = Exchange(command, transaction);
    RecordResult(handle, RecordArg(e.response_code));
    return e.response_code;
  }

  // The default text stands unless the command's described response codes include this code. If
  // several match, the last match wins. The text goes to the transcript's prompts instead of being
  // returned.
  void DisplayResponseStatus(std::int16_t command, std::int16_t code) override {
    RecordCall("IMethodBuiltins", "DisplayResponseStatus", {RecordArg(command), RecordArg(code)});
    QuietHost quiet;
    auto attrs = x_->host.ComputeCmdAttrs(x_->model, x_->host.CommandNamed(x_->model, command));
    std::string text = "Response code " + std::to_string(code) + " of command " + std::to_string(command);
    if (auto codes = attrs->GetResponseCodes())
      for (std::int32_t i = 0; i < codes->GetCount(); ++i)
        if (codes->GetAt(i)->GetValue() == code) text = DictionarySection(codes->GetAt(i)->GetDescription(), x_->host.Language());
    x_->transcript.prompts.push_back(text);
  }
  std::string GetDictionaryString(const std::string& text) override {
    auto handle = RecordCall("IMethodBuiltins", "GetDictionaryString", {Quoted(text)});
    std::string section = DictionarySection(text, x_->host.Language());
    RecordResult(handle, Quoted(section));
    return section;
  }
  // Each entry is shown as "key: value". Character arrays appear as quoted strings, other objects
  // appear as RecordArg renders them, and referenced variables appear as their current number.
  void SetLocalVariables(ComPtr<IKeyedCollection>& locals) override {
    std::vector<std::string> shown;
    if (locals) {
      QuietHost quiet;
      for (std::int32_t i = 0; i < locals->Count(); ++i) {
        Variant item = locals->Item(i);
        std::string value = RecordArg(item);
        if (item.Type() == VarType::Object) {
          if (auto chars = item.AsObject().As<IMethodCharArray>()) value = Quoted(chars->GetString());
        } else {
          value = std::to_string(item.AsLong());
        }
        shown.push_back(locals->Key(i) + ": " + value);
      }
    }
    if (locals) RecordCall("IMethodBuiltins", "SetLocalVariables", shown);
    else RecordCall("IMethodBuiltins", "SetLocalVariables", {RecordObjectArg(nullptr)});
    // Held for the next prompt only: the locals live as long as the body runs.
    locals_ = locals;
  }
  // Every prompt is acknowledged at once with 0, and the locals set for it are dropped.
  std::int32_t Acknowledge(const std::string& prompt, const Variant& ids) override {
    auto handle = RecordCall("IMethodBuiltins", "Acknowledge", {Quoted(prompt), RecordArg(ids)});
    x_->transcript.prompts.push_back(prompt);
    locals_ = nullptr;
    RecordResult(handle, RecordArg(std::int32_t{0}));
    return 0;
  }

  // An abort_at of 0 or less never aborts. Otherwise every check from the abort_at-th onward
  // reports aborted; for example, with 3, checks 1 and 2 are false and checks 3, 4 and so on are
  // true.
  void GetAborted(std::int16_t& aborted) override {
    auto handle = RecordCall("IMethodBuiltins", "GetAborted");
    const std::int32_t check = ++x_->transcript.abort_checks;
    const bool is = x_->settings.abort_at > 0 && check >= x_->settings.abort_at;
    aborted = is ? VARIANT_TRUE : VARIANT_FALSE;
    RecordResult(handle, RecordArg(is));
  }
  // Each configured abort method becomes a method reference with both extra arguments 0. The
  // record shows the names as, for example, "[a, b]".
  ComPtr<IItemReferenceList> GetAbortMethods() override {
    auto handle = RecordCall("IMethodBuiltins", "GetAbortMethods");
    QuietHost quiet;
    // Reading the list is the abort processing of a body that is not itself an abort method.
    x_->transcript.aborted = true;
    auto list = Create<IItemReferenceList>(HostClass::ItemReferenceList);
    std::string names;
    for (const auto& name : x_->settings.abort_methods) {
      list->Add(NewReference(name, kMethod), 0, 0);
      names += (names.empty() ? "" : ", ") + name;
    }
    RecordResult(handle, "[" + names + "]");
    return list;
  }

 private:
  std::int16_t Read(const char* member, const std::string& name) {
    auto handle = RecordCall("IMethodBuiltins", member, {Quoted(name)});
    QuietHost quiet;
    const std::int16_t value = ToInt16(x_->host.GetValue(name), name);
    RecordResult(handle, RecordArg(value));
    return value;
  }
  bool Assign(const char* member, const std::string& name, const Variant& value, std::string shown) {
    auto handle = RecordCall("IMethodBuiltins", member, {Quoted(name), std::move(shown)});
    QuietHost quiet;
    x_->host.SetValue(name, value);
    RecordResult(handle, RecordArg(true));
    return true;
  }
  // The reference points into the transcript's vector, so it stays valid only until the next
  // exchange is appended.
  const ExchangeRecord& Exchange(std::int32_t command, std::optional<std::int32_t> transaction) {
    x_->transcript.exchanges.push_back(x_->host.Exchange(x_->model, command, transaction));
    return x_->transcript.exchanges.back();
  }

  ComPtr<MethodExecution> x_;
  std::string name_;
  ComPtr<IKeyedCollection> locals_;
};

}  // namespace

// ---------------------------------------------------------------- texts

std::string FitUtf8(const std::string& text, std::size_t size) {
  // For example, "aé" is the bytes 61 C3 A9; with size 2, byte 2 is a continuation byte, so the
  // cut steps back to 1 and the result is "a". text[cut] is always in range here because size is
  // below text.size().
  if (text.size() <= size) return text;
  std::size_t cut = size;
  // Step back over continuation bytes to the start of the character that does not fit whole.
  while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;
  return text.substr(0, cut);
}

// There are two layouts. If "|049" is present, the text before it is English and the text after it
// is German. Otherwise, each tag of two lowercase letters between bars starts a section, and the
// text before the first tag is the default, which stands in for "en" when no "en" tag exists. A
// later repeat of a tag overwrites the earlier one.
std::string DictionarySection(const std::string& text, const std::string& language) {
  std::map<std::string, std::string> sections;  // "" holds the default text before any tag
  if (auto german = text.find("|049"); german != std::string::npos) {
    sections["en"] = text.substr(0, german);
    sections["de"] = text.substr(german + 4);
  } else {
    auto isTag = [&](std::size_t i) {
      return i + 3 < text.size() && text[i] == '|' && std::islower(static_cast<unsigned char>(text[i + 1])) &&
             std::islower(static_cast<unsigned char>(text[i + 2])) && text[i + 3] == '|';
    };
    std::string current;
    std::size_t start = 0;
    for (std::size_t at = 0; at < text.size();) {
      if (!isTag(at)) {
        ++at;
        continue;
      }
      sections[current] = text.substr(start, at - start);
      current = text.substr(at + 1, 2);
      at += 4;
      start = at;
    }
    sections[current] = text.substr(start);
    if (!sections.count("en")) sections["en"] = sections[""];
  }
  // An empty or unknown language falls back to English. For example, "Hello|de|Hallo" gives
  // "Hallo" for "de" and "Hello" for "fr".
  if (auto it = sections.find(language); it != sections.end() && !language.empty()) return it->second;
  return sections["en"];
}

namespace detail {

ComPtr<IUnknown> NewMethodCharArray() { return Make<MethodCharArray>().As<IUnknown>(); }
ComPtr<IUnknown> NewKeyedCollection() { return Make<KeyedCollection>().As<IUnknown>(); }

// Accepts only executions created by this host's RunMethod; any other object raises E_INVALIDARG.
ComPtr<IMethodBuiltins> BuiltinsFor(const ComPtr<IUnknown>& obj, const std::string& name) {
  auto execution = obj.As<IMethodExecution>();
  auto* ours = dynamic_cast<MethodExecution*>(execution.Get());
  if (!ours) Fail("ComponentModel", E_INVALIDARG, "GetBuiltins for '" + name + "' was given no method execution of this host");
  return Make<MethodBuiltins>(ComPtr<MethodExecution>(ours), name);
}

}  // namespace detail

// ---------------------------------------------------------------- the reference host's side

void ReferenceHost::LoadCommandTable(IDDDataModel& model) {
  // The table is built once and then reused, even for a different model. If no numbered commands
  // are found, the table stays empty and is searched again on the next call.
  if (!command_numbers_.empty()) return;
  QuietHost quiet;
  auto registry = Registry();
  for (std::int32_t i = 0; i < registry->GetCount(); ++i) {
    auto ref = registry->GetAt(i)->GetReference();
    if (ref->GetKind() != kCommand) continue;
    auto attrs = ComputeCmdAttrs(model, ref->GetName());
    // Only registry entries of the command kind that have a number are kept. For a duplicate
    // number, the first command found keeps it.
    if (auto number = attrs ? attrs->GetNumber() : std::nullopt) command_numbers_.emplace(*number, ref->GetName());
  }
}

std::string ReferenceHost::CommandNamed(IDDDataModel& model, std::int32_t number) {
  LoadCommandTable(model);
  auto it = command_numbers_.find(number);
  if (it == command_numbers_.end())
    throw AutomationError(E_INVALIDARG, "QRVHartComps.Host", "no command numbered " + std::to_string(number) + " is described");
  return it->second;
}

bool ReferenceHost::DescribesCommand(IDDDataModel& model, std::int32_t number) {
  LoadCommandTable(model);
  return command_numbers_.count(number) != 0;
}

// Requires a connected instrument. Without a transaction number, the first described transaction
// is used. With one, the first transaction whose number matches is used, where a missing number
// counts as 0.
ExchangeRecord ReferenceHost::Exchange(IDDDataModel& model, std::int32_t command,
                                       std::optional<std::int32_t> transaction) {
  QuietHost quiet;
  const std::string what = "command " + std::to_string(command);
  if (!instrument_) throw AutomationError(E_FAIL, "QRVHartComps.Host", what + ": no instrument is connected");
  auto attrs = ComputeCmdAttrs(model, CommandNamed(model, command));
  auto list = attrs->GetTransactions();
  ComPtr<ITransaction> chosen;
  for (std::int32_t i = 0; list && i < list->GetCount() && !chosen; ++i) {
    auto t = list->GetAt(i);
    if (!transaction || t->GetNumber().value_or(0) == *transaction) chosen = t;
  }
  if (!chosen)
    throw AutomationError(E_INVALIDARG, "QRVHartComps.Host",
                          what + " has no transaction " + (transaction ? std::to_string(*transaction) : std::string("at all")));
  ExchangeRecord e;
  e.command = command;
  e.transaction = chosen->GetNumber().value_or(0);

  std::vector<Variant> values;
  auto request = chosen->GetRequest();
  for (std::int32_t i = 0; request && i < request->GetCount(); ++i) {
    auto item = request->GetAt(i);
    ExchangeItem x;
    // A missing item type counts as a variable. A variable item contributes the host's current
    // value, and an item with no reference stops the exchange.
    if (item->GetType().value_or(1) == 0) {
      x.constant = true;
      x.value = item->GetConstant();
    } else {
      auto ref = item->GetReference();
      if (!ref)
        throw AutomationError(E_POINTER, "QRVHartComps.Host",
                              what + " transaction " + std::to_string(e.transaction) + ": request item " +
                                  std::to_string(i + 1) + " designates no variable, so the request cannot be built");
      x.ref = ref->GetName();
      x.value = GetValue(x.ref);
    }
    values.push_back(x.value);
    e.request.push_back(std::move(x));
  }

  const SimulatedInstrument::Reply answer = instrument_->Exchange(command, e.transaction, values);
  e.response_code = answer.response_code;
  e.device_status = answer.device_status;
  auto reply = chosen->GetReply();
  // Reply items pair with the answer's values by position and stop at whichever list is shorter.
  // The first two items therefore receive the response code and the status. An error reply carries
  // only those two values, so only the first two items are filled.
  for (std::size_t i = 0; i < answer.values.size() && reply && static_cast<std::int32_t>(i) < reply->GetCount(); ++i) {
    auto item = reply->GetAt(static_cast<std::int32_t>(i));
    ExchangeItem x;
    x.value = answer.values[i];
    // Constant reply items are recorded but never stored in the host.
    if (item->GetType().value_or(1) == 0) {
      x.constant = true;
    } else if (auto ref = item->GetReference()) {
      // A reply item that designates nothing cannot be stored anywhere.
      x.ref = ref->GetName();
      SetValue(x.ref, x.value);
    }
    e.reply.push_back(std::move(x));
  }
  return e;
}

// The body runs outside abort processing. The transcript is copied out of the execution once
// ExecuteMethodBody returns.
MethodTranscript ReferenceHost::RunMethod(IDDDataModel& model, const std::string& name,
                                          const MethodRunSettings& settings) {
  auto execution = Make<MethodExecution>(*this, model, name, settings);
  ComPtr<IUnknown> obj = execution.As<IUnknown>();
  std::string n = name;
  std::int16_t inAbort = VARIANT_FALSE;
  model.ExecuteMethodBody(kernel_, model_, n, obj, inAbort);
  return execution->transcript;
}

}  // namespace host
