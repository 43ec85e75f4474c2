// A machine whose every answer comes from fuzz input: each CPUID execution,
// operating-system answer and counter reading takes the next bytes of the
// input (zeros once it is used up).
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "platform/platform.h"

namespace tavrik::fuzz {

class InputStream {
 public:
  InputStream(const uint8_t* data, size_t size) : data_(data), size_(size) {}
  uint8_t byte() { return pos_ < size_ ? data_[pos_++] : 0; }
  uint32_t u32() {
    uint32_t v = 0;
    for (int i = 0; i < 4; ++i) {
      v |= static_cast<uint32_t>(byte()) << (8 * i);
    }
    return v;
  }
  uint64_t u64() { return u32() | (static_cast<uint64_t>(u32()) << 32); }
  bool flag() { return (byte() & 1) != 0; }
  bool exhausted() const { return pos_ >= size_; }

 private:
  const uint8_t* data_;
  size_t size_;
  size_t pos_ = 0;
};

class FuzzPlatform : public Platform {
 public:
  FuzzPlatform(const uint8_t* data, size_t size) : in_(data, size) {
    // Standard output fails where the input's last byte is 0xF0 to 0xFF:
    // after as many bytes as the two before it say (up to 4095), the output
    // found closed (odd) or the write refused (even).
    if (size >= 3 && (data[size - 1] & 0xF0) == 0xF0) {
      fails_after_ = size_t{data[size - 2]} | size_t{data[size - 3] & 0x0Fu} << 8;
      failure_ = (data[size - 1] & 1) != 0 ? WriteStatus{WriteResult::closed, 32}
                                           : WriteStatus{WriteResult::failed, 28};
    }
    // The command line: up to 16 bytes, each mapped onto the characters that
    // mean something to the option scan.
    static const char kAlphabet[] = "/CDSVFXRHcdsvfxr? -ZAaJjEePp";
    const size_t n = in_.byte() % 17;
    for (size_t i = 0; i < n; ++i) {
      options_ += kAlphabet[in_.byte() % (sizeof kAlphabet - 1)];
    }
  }

  const std::string& output() const { return output_; }
  const std::string& errors() const { return errors_; }
  const std::string& options() const { return options_; }
  // Whether standard output failed, and how.
  bool output_failed() const { return output_failed_; }
  WriteStatus failure() const { return failure_; }

  const char* option_text() override { return options_.c_str(); }
  WriteStatus write_stdout(const char* data, size_t length) override {
    if (output_failed_) {
      __builtin_trap();  // nothing is written after a failed write
    }
    if (output_.size() + length > fails_after_) {
      output_.append(data, fails_after_ - output_.size());
      output_failed_ = true;
      return failure_;
    }
    output_.append(data, length);
    return {};
  }
  void write_stderr(const char* data, size_t length) override { errors_.append(data, length); }
  const char* error_text(uint32_t) override { return "No space left on device"; }
  // Both systems, by the command line's length: one system for the whole
  // run, and no input read.
  OsFamily os_family() override {
    return options_.size() % 2 == 0 ? OsFamily::windows : OsFamily::linux_build;
  }

  bool cpuid_supported() override { return (in_.byte() & 0x0F) != 0; }
  CpuidRegs cpuid(uint32_t, uint32_t) override {
    CpuidRegs r;
    r.eax = in_.u32();
    r.ebx = in_.u32();
    r.ecx = in_.u32();
    r.edx = in_.u32();
    return r;
  }
  uint64_t read_tsc() override { return tsc_ += in_.u32(); }
  uint64_t xgetbv(uint32_t) override { return in_.u64(); }

  bool get_version(OsVersionInfo& info) override {
    info.major = in_.u32();
    info.minor = in_.u32();
    info.build = in_.u32();
    for (size_t i = 0; i + 1 < sizeof info.service_pack; ++i) {
      const uint8_t b = in_.byte();
      if (b == 0) {
        break;
      }
      info.service_pack[i] = static_cast<char>(b);
    }
    return in_.flag();
  }
  bool kernel32_present() override { return in_.flag(); }
  LookupCall is_wow64_process(uint32_t& value) override {
    value = in_.u32();
    return lookup();
  }
  uint32_t system_info_processor_count() override { return in_.u32(); }
  LookupCall native_system_info_processor_count(uint32_t& count) override {
    count = in_.u32();
    return lookup();
  }
  LookupCall active_processor_group_count(uint32_t& groups) override {
    groups = in_.u32();
    return lookup();
  }
  LookupCall logical_processor_information_ex(ProcessorRelation, uint8_t* buffer,
                                              uint32_t& length) override {
    return records(buffer, length);
  }
  LookupCall logical_processor_information(uint8_t* buffer, uint32_t& length) override {
    return records(buffer, length);
  }
  bool read_os_file(const char*, std::string& text) override {
    if (in_.u32() % 2 == 0) {
      return false;
    }
    const uint32_t n = in_.u32() % 64;
    text.clear();
    for (uint32_t i = 0; i < n; ++i) {
      text += static_cast<char>(in_.u32() & 0xFF);
    }
    return true;
  }
  LookupCall records(uint8_t* buffer, uint32_t& length) {
    const LookupCall result = lookup();
    const uint32_t capacity = length;
    // The returned length may claim anything; the bytes written stay inside
    // the buffer, as the operating system's would.
    length = in_.u32() % (capacity + 64);
    const uint32_t filled = length < capacity ? length : capacity;
    for (uint32_t i = 0; i < filled && i < 256; ++i) {
      buffer[i] = in_.byte();
    }
    return result;
  }

  bool process_affinity_mask(uint64_t& process_mask, uint64_t& system_mask) override {
    process_mask = in_.u64();
    system_mask = in_.u64();
    return in_.flag();
  }
  uint64_t set_thread_affinity_mask(uint64_t) override { return in_.flag() ? 1 : 0; }
  void yield() override {}
  uint32_t allowed_processors(uint32_t* numbers, uint32_t capacity) override {
    // Ascending numbers, each a step of 1 to 4 above the one before.
    const uint32_t count = in_.byte() % 40;
    uint32_t n = 0;
    for (uint32_t i = 0; i < count && i < capacity; ++i) {
      n += (i == 0 ? 0 : 1) + in_.byte() % 4;
      numbers[i] = n;
    }
    return count;
  }
  bool bind_thread_to_processor(uint32_t) override { return in_.flag(); }
  MicrocodeAnswer microcode_revision(uint32_t) override {
    const uint8_t form = in_.byte() % 3;
    return {static_cast<MicrocodeForm>(form), in_.u64()};
  }

  FrequencyAnswer processor_frequencies(uint32_t) override { return {in_.u32(), in_.u32()}; }

  bool query_performance_frequency(uint64_t& frequency) override {
    frequency = in_.u64();
    return in_.flag() || in_.exhausted();
  }
  bool query_performance_counter(uint64_t& counter) override {
    // Advances by what the input says; a used-up input leaves it standing.
    counter_ += in_.u32();
    counter = counter_;
    return !in_.exhausted() ? (in_.byte() != 0xFF) : true;
  }
  uint32_t last_error() override { return in_.u32(); }
  uint32_t tick_count_ms() override { return ticks_ += 1 + in_.byte(); }

  StatedClock stated_clock() override {
    return {static_cast<StatedRate>(in_.byte() % 4), in_.u64() % 200000000};
  }

  bool registry_key_opens(const char*) override { return in_.flag(); }
  bool registry_dword(const char*, const char*, uint32_t& value) override {
    value = in_.u32();
    return in_.flag();
  }

 private:
  LookupCall lookup() {
    switch (in_.byte() % 3) {
      case 0:
        return LookupCall::missing;
      case 1:
        return LookupCall::failed;
      default:
        return LookupCall::ok;
    }
  }

  InputStream in_;
  std::string options_;
  std::string output_;
  std::string errors_;
  size_t fails_after_ = SIZE_MAX;
  WriteStatus failure_;
  bool output_failed_ = false;
  uint64_t tsc_ = 0;
  uint64_t counter_ = 0;
  uint32_t ticks_ = 0;
};

}  // namespace tavrik::fuzz
