// Input: a command line as sent, '\n', then any reply bytes.
#include <cstdint>
#include <cstring>
#include <memory>

#include "at_buffers.h"
#include "at_reply_parser.h"
#include "fuzz_checks.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  InstallSilentHostUi();
  const uint8_t* split = static_cast<const uint8_t*>(std::memchr(data, '\n', size));
  const size_t command_size = split != nullptr ? static_cast<size_t>(split - data) : size;
  const uint8_t* reply = split != nullptr ? split + 1 : data + size;
  const size_t reply_size = static_cast<size_t>(data + size - reply);

  // The command line keeps its terminator, as every send leaves it; the reply
  // may fill the whole buffer.
  static AtBuffers buffers;
  std::memset(buffers.AtCommandBuffer, 0, kAtBufferSize);
  std::memcpy(buffers.AtCommandBuffer, data, command_size < kAtBufferSize ? command_size : kAtBufferSize - 1);
  std::memset(buffers.AtResponseBuffer, 0, kAtBufferSize);
  std::memcpy(buffers.AtResponseBuffer, reply, reply_size < kAtBufferSize ? reply_size : kAtBufferSize);
  static ModuleSettings dump{};

  // Exactly the callers' size, so any write past it is caught.
  auto destination = std::make_unique<char[]>(kAtReplyCapacity);
  int32_t length = -1;
  if (ParseAtResponse(buffers, &dump, destination.get(), &length) == 1) {
    if (length < 0 || static_cast<size_t>(length) >= kAtReplyCapacity) std::abort();
    if (destination[length] != '\0') std::abort();
  } else if (length != -1) {
    std::abort();  // a failure leaves the length alone
  }
  CheckTextFieldsTerminated(dump);
  return 0;
}
