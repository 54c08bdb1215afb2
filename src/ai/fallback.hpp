#pragma once

#include <memory>

#include "ai/provider.hpp"

namespace plivet::ai {

// Asks the backup when the primary is unreachable, refuses the key, or is out of credit or quota. Every call
// starts with the primary again. When the backup fails too, its error is the answer, unless both quotas are
// spent: the primary's refusal then says when the provider that was asked for can sort again.
class FallbackProvider final : public Provider {
 public:
  FallbackProvider(std::unique_ptr<Provider> primary, std::unique_ptr<Provider> backup)
      : primary_(std::move(primary)), backup_(std::move(backup)) {}

  const std::string& label() const override { return primary_->label(); }
  Completion complete(const ChatRequest& request) const override;

 private:
  std::unique_ptr<Provider> primary_;
  std::unique_ptr<Provider> backup_;
};

}  // namespace plivet::ai
