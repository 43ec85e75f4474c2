// The product class of a processor in a virtual machine. A guest's core
// count, Hyper-Threading, leaf 5 and leaf 6's turbo bit describe the
// virtual machine, not the processor, so the refinement rules that read them
// may reach a row of another product or none; the name string is the
// host's. Where the refined long row is the fallback or names another
// product line than the name string, the class is chosen again by the name
// string among the long-table rows of the signature, and serves both forms.
#include <array>
#include <vector>

#include "detect/hypervisor.h"
#include "model/model.h"
#include "model/name_words.h"
#include "model/refine.h"

namespace tavrik {

namespace {

// The row key without the class and the dual-processor bit.
constexpr uint32_t kSignatureBits = 0x0FFFDFFF;

// One candidate row and how well it agrees with the name string.
struct Candidate {
  uint32_t product_class = 0;
  bool number_stated = false;  // the text states the name's number
  bool number_agrees = false;  // ... or states no number
  bool form_agrees = false;
};

// The agreement of a row's text beyond the product line: the model number
// (a text that states no number passes; one whose numbers leave out the
// name's does not) and the form factor.
Candidate judge(const ModelEntry& row, const NameWords& name) {
  const TextWords text = read_model_text(row.text);
  Candidate c;
  c.product_class = row.key >> kClassShift;
  c.number_stated = name.number != 0 && text.states(name.number);
  c.number_agrees = c.number_stated || name.number == 0 || text.numbers.empty();
  c.form_agrees = text.mobile == name.mobile;
  return c;
}

// The rows of the signature in any class, in the order they are tried:
// the exact rows, then the rows of stepping 0, then the any-stepping rows;
// each of the vendor's table before its added table.
template <typename Visit>
void visit_signature_rows(const ProcessorState& s, Visit visit) {
  const uint32_t signature = s.cpuid_sign & kSignatureBits;
  const std::array<ModelTable, 2> tables = {model_table_for(s.vendor, NameForm::long_form),
                                            added_model_table_for(s.vendor, NameForm::long_form)};
  auto each = [&](auto matches) {
    for (const ModelTable& table : tables) {
      for (const ModelEntry& row : table) {
        if (row.key != kFallbackKey && matches(row, row.key & kSignatureBits)) {
          visit(row);
        }
      }
    }
  };
  each([&](const ModelEntry& row, uint32_t key) { return !row.any_stepping && key == signature; });
  if ((signature & 0xF) != 0) {
    each([&](const ModelEntry& row, uint32_t key) {
      return !row.any_stepping && key == (signature & ~0xFu);
    });
  }
  each([&](const ModelEntry& row, uint32_t key) {
    return row.any_stepping && key == (signature & ~0xFu);
  });
}

}  // namespace

bool runs_in_virtual_machine(RunContext& ctx) {
  if (!has_flag(ctx.state, flag::kHypervisor)) {
    return false;
  }
  // A Windows host with virtualization-based security runs in Hyper-V's
  // root partition: the hypervisor bit is set, and the processor is the
  // machine's own.
  return !hyperv_root_partition(ctx.platform);
}

void choose_guest_class_by_name(RunContext& ctx) {
  ProcessorState& s = ctx.state;
  if (!runs_in_virtual_machine(ctx)) {
    return;
  }
  const NameWords name = read_name_string(name_string(s));
  if (name.line == ProductLine::none) {
    return;  // no product line to agree with
  }
  const ModelTable table = model_table_for(s.vendor, NameForm::long_form);
  const char* refined = lookup_model_text(s, table, NameForm::long_form);
  const TextWords refined_words = read_model_text(refined);
  // A refined row of the name's product line stands, unless it states
  // model numbers that leave out the name's ("Core 2 Duo M T5200-T7600"
  // for an X6800): then a row of the line that states it replaces it.
  const bool line_agrees = refined != table.back().text && refined_words.lists(name.line);
  const bool number_disagrees =
      name.number != 0 && !refined_words.numbers.empty() && !refined_words.states(name.number);
  if (line_agrees && !number_disagrees) {
    return;
  }

  // The rows of the name's product line; of them those whose model number
  // agrees, where any does; of those the ones of the name's form factor,
  // where any is; the first that is left.
  std::vector<Candidate> agreeing;
  visit_signature_rows(s, [&](const ModelEntry& row) {
    if (read_model_text(row.text).lists(name.line)) {
      agreeing.push_back(judge(row, name));
    }
  });
  if (line_agrees) {
    std::erase_if(agreeing, [](const Candidate& c) { return !c.number_stated; });
  }
  if (agreeing.empty()) {
    return;  // the refined row stands
  }
  auto narrow = [&agreeing](bool Candidate::*test) {
    std::vector<Candidate> kept;
    for (const Candidate& c : agreeing) {
      if (c.*test) {
        kept.push_back(c);
      }
    }
    if (!kept.empty()) {
      agreeing = kept;
    }
  };
  narrow(&Candidate::number_agrees);
  narrow(&Candidate::form_agrees);
  set_product_class(s, agreeing.front().product_class);
}

}  // namespace tavrik
