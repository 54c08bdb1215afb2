#include "app/codemode/sandbox.hpp"

#include <fmt/core.h>
#include <quickjs/quickjs.h>

#include <csetjmp>

#include "app/codemode/heap.hpp"
#include "app/codemode/texts.hpp"
#include "base/text.hpp"

namespace plivet::codemode {
namespace {

constexpr std::size_t most_heap_bytes = 64 << 20;
constexpr std::size_t most_stack_bytes = 1 << 20;

std::string as_async_function(std::string_view program) {
  return fmt::format(
      "(async () => {{ const __value = await (async () => {{\n{}\n}})(); "
      "return JSON.stringify(__value === undefined ? null : __value, null, 2) ?? \"null\"; }})()",
      program);
}

// QuickJS can crash when an allocation is refused, and a program can outlive the exception that interrupts
// it. So at a limit the engine is told nothing: it is left by a jump, and its heap is dropped whole. Hence no
// value needs releasing, and no object with a destructor may be alive in a function while it calls the
// engine. Nor does anything here check UTF-8 or write JSON: the channel does, on the server's side.
class Sandbox {
 public:
  Sandbox(std::string_view program, Channel& channel)
      : channel_(channel), source_(as_async_function(program)) {}

  CodeReply run() {
    if (setjmp(way_out_) == 0) execute();
    return std::move(result_);
  }

 private:
  void execute() {
    create_engine();
    if (JS_IsException(evaluate(texts::prelude_js))) return report_thrown(JS_GetException(context_));
    JSValue promise = evaluate(source_);
    if (JS_IsException(promise)) return report_thrown(JS_GetException(context_));
    settle(promise);
  }

  void create_engine() {
    static constexpr JSMallocFunctions allocator{
        .js_malloc = [](JSMallocState* state,
                        std::size_t size) { return resize(state, nullptr, size ? size : 1); },
        .js_free = [](JSMallocState* state, void* memory) { resize(state, memory, 0); },
        .js_realloc = resize,
        .js_malloc_usable_size = Heap::size_of,
    };
    runtime_ = JS_NewRuntime2(&allocator, this);
    JS_SetMaxStackSize(runtime_, most_stack_bytes);
    JS_SetInterruptHandler(runtime_, on_pause, this);
    // Atomics.wait would sleep where no interrupt reaches it, and a program that waits for ever would keep
    // its thread and its heap for as long as Plivet runs.
    JS_SetCanBlock(runtime_, false);
    context_ = JS_NewContext(runtime_);
    JS_SetContextOpaque(context_, this);
    // Taken before the program can replace it.
    string_function_ = JS_GetPropertyStr(context_, JS_GetGlobalObject(context_), "String");
    define<&Sandbox::call_tool, 2>("__plivetCall");
    define<&Sandbox::log, 1>("__plivetLog");
  }

  // The engine reads up to a NUL after the source.
  JSValue evaluate(std::string_view source) {
    return JS_Eval(context_, source.data(), source.size(), "eval_script",
                   JS_EVAL_TYPE_GLOBAL | JS_EVAL_FLAG_STRICT);
  }

  void settle(JSValue promise) {
    while (JS_PromiseState(context_, promise) == JS_PROMISE_PENDING) {
      JSContext* of_job = nullptr;
      const int ran = JS_ExecutePendingJob(runtime_, &of_job);
      if (ran == 0) return report_misuse("Error blocking on a promise resulted in a dead lock");
      if (ran < 0) JS_FreeValue(context_, JS_GetException(context_));
    }

    const JSPromiseStateEnum state = JS_PromiseState(context_, promise);
    if (state == JS_PROMISE_REJECTED) return report_thrown(JS_PromiseResult(context_, promise));
    if (state != JS_PROMISE_FULFILLED) return report_misuse("the program's value is not a promise");
    std::optional<std::string_view> value = string_in(JS_PromiseResult(context_, promise));
    if (!value) return report_misuse("the program's value is not a string");
    result_ = {fmt::format("Résultat :\n{}", *value)};
  }

  void report_misuse(std::string_view description) {
    result_ = {fmt::format("erreur du bac à sable : {}", description), true};
  }

  void report_thrown(JSValue thrown) {
    if (!JS_IsObject(thrown)) {
      // As String() does, which unlike the conversion of a value to text also writes a symbol.
      std::optional<std::string_view> value =
          string_in(JS_Call(context_, string_function_, JS_UNDEFINED, 1, &thrown));
      result_ = {value ? fmt::format("Erreur : {}", *value) : "Erreur dans le programme.", true};
      return;
    }
    std::string_view message = string_in(JS_GetPropertyStr(context_, thrown, "message")).value_or("");
    std::string_view stack =
        text::trim_end(string_in(JS_GetPropertyStr(context_, thrown, "stack")).value_or(""));
    result_ = {fmt::format("Erreur : {}{}{}", message, stack.empty() ? "" : "\n", stack), true};
  }

  // Its characters stay in the heap until JS_FreeCString.
  std::optional<std::string_view> string_in(JSValue value) {
    if (!JS_IsString(value)) return std::nullopt;
    std::size_t length = 0;
    const char* characters = JS_ToCStringLen(context_, &length, value);
    return characters ? std::optional(std::string_view(characters, length)) : std::nullopt;
  }

  // The way out for programs: global functions of `Count` strings.

  template <auto Body, int Count>
  void define(const char* name) {
    auto native = [](JSContext* context, JSValue, int, JSValue* arguments) noexcept {
      auto& self = *static_cast<Sandbox*>(JS_GetContextOpaque(context));
      if (!std::all_of(arguments, arguments + Count, JS_IsString)) {
        return JS_ThrowTypeError(context, "a string is expected");
      }
      std::array<std::string_view, Count> strings;
      for (int index = 0; index < Count; ++index)
        strings[index] = self.string_in(arguments[index]).value_or("");
      JSValue answer = std::apply(std::bind_front(Body, &self), strings);
      for (std::string_view string : strings) JS_FreeCString(context, string.data());
      return answer;
    };
    JS_SetPropertyStr(context_, JS_GetGlobalObject(context_), name,
                      JS_NewCFunction(context_, native, name, Count));
  }

  JSValue call_tool(std::string_view name, std::string_view arguments) {
    answer_ = channel_.call({std::string(name), std::string(arguments)});
    return JS_NewStringLen(context_, answer_.data(), answer_.size());
  }

  JSValue log(std::string_view line) {
    channel_.log(line);
    return JS_UNDEFINED;
  }

  // The limits.

  static void* resize(JSMallocState* state, void* memory, std::size_t size) {
    auto& self = *static_cast<Sandbox*>(state->opaque);
    // Some built-in loops never pause, but do allocate.
    self.leave_if_closed();
    const std::size_t others = self.heap_.used() - Heap::size_of(memory);
    const bool fits = size == 0 || (size <= most_heap_bytes && others + size <= most_heap_bytes);
    void* resized = fits ? self.heap_.resize(memory, size) : nullptr;
    if (size != 0 && !resized) self.leave("Erreur : out of memory");
    // The engine times its collections by this.
    state->malloc_size = self.heap_.used();
    return resized;
  }

  static int on_pause(JSRuntime*, void* self) {
    static_cast<Sandbox*>(self)->leave_if_closed();
    return 0;
  }

  void leave_if_closed() {
    if (channel_.is_closed()) leave("Plivet a arrêté le programme.");
  }

  [[noreturn]] void leave(const char* reason) {
    result_ = {reason, true};
    std::longjmp(way_out_, 1);
  }

  Channel& channel_;
  const std::string source_;
  Heap heap_;
  JSRuntime* runtime_ = nullptr;
  JSContext* context_ = nullptr;
  JSValue string_function_ = JS_UNDEFINED;
  std::jmp_buf way_out_;
  std::string answer_;
  CodeReply result_;
};

}  // namespace

CodeReply run_program(std::string_view program, Channel& channel) {
  return Sandbox(program, channel).run();
}

}  // namespace plivet::codemode
