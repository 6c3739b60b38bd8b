/*
 * Turns records into request bodies and bodies back into records, chosen by media type. The two
 * tables built at the end map each type to a shared, immutable codec. The JSON and XML codecs hold
 * no state and leave the format work to the record's own encode and decode methods, adding only
 * framing and delivery. Text and byte stream entries exist but refuse records, so a caller gets an
 * error naming the record type. Failures travel back as results.
 */
#include <clarid/restclient/transport/codecs.hpp>

namespace clarid::transport {
namespace {

class JSONConsumer : public Consumer {
 public:
  Status Consume(ByteSource& body, model::Decodable& target) const override {
    return target.DecodeJSON(body);
  }
};

class XMLConsumer : public Consumer {
 public:
  Status Consume(ByteSource& body, model::Decodable& target) const override {
    return target.DecodeXML(body);
  }
};

// Text and raw bytes have no record form: the records are refused by name.
class RefusingConsumer : public Consumer {
 public:
  explicit RefusingConsumer(std::string kind) : kind_(std::move(kind)) {}
  // The body is left unread, and the error has its own type, unlike the plain message of the
  // refusing producer.
  Status Consume(ByteSource&, model::Decodable& target) const override {
    return Fail(MakeTypedError<RecordRefusedError>(target.TypeName() + " is not supported by the " +
                                                   kind_ + " consumer"));
  }

 private:
  std::string kind_;
};

class JSONProducer : public Producer {
 public:
  Status Produce(ByteSink& sink, const model::Encodable& value) const override {
    auto json = value.EncodeJSON();
    if (!json) return Fail(json.error());
    // Added before the sink is chosen, so both paths deliver the same bytes: `{}` goes out as
    // three.
    json->push_back('\n');
    // A request body is produced into memory: hand the encoded body over whole.
    if (auto* memory = dynamic_cast<StringSink*>(&sink)) {
      memory->Adopt(std::move(*json));
      // The text has been moved from, so it must not reach the write below.
      return {};
    }
    return sink.Write(*json);
  }
  Result<model::EncodedPieces> ProducePieces(const model::Encodable& value) const override {
    auto pieces = value.EncodeJSONPieces();
    if (!pieces) return Fail(pieces.error());
    pieces->text.push_back('\n');
    return pieces;
  }
};

class XMLProducer : public Producer {
 public:
  Status Produce(ByteSink& sink, const model::Encodable& value) const override {
    auto xml = value.EncodeXML();
    if (!xml) return Fail(xml.error());
    return sink.Write(*xml);
  }
};

class RefusingProducer : public Producer {
 public:
  explicit RefusingProducer(std::string kind) : kind_(std::move(kind)) {}
  Status Produce(ByteSink&, const model::Encodable& value) const override {
    return Fail(value.TypeName() + " is not supported by the " + kind_ + " producer");
  }

 private:
  std::string kind_;
};

}  // namespace

// The fallback for producers without pieces of their own: the whole output becomes the text and
// the second member stays empty. On failure, whatever was already produced is dropped.
Result<model::EncodedPieces> Producer::ProducePieces(const model::Encodable& value) const {
  StringSink sink;
  if (auto produced = Produce(sink, value); !produced) return Fail(produced.error());
  return model::EncodedPieces{std::move(sink.Bytes()), {}};
}

Consumers DefaultConsumers() {
  auto text = std::make_shared<const RefusingConsumer>("text");
  return {
      {"application/json", std::make_shared<const JSONConsumer>()},
      {"application/xml", std::make_shared<const XMLConsumer>()},
      {"text/plain", text},
      {"text/html", text},
      {"application/octet-stream", std::make_shared<const RefusingConsumer>("byte stream")},
  };
}

Producers DefaultProducers() {
  auto text = std::make_shared<const RefusingProducer>("text");
  return {
      {"application/json", std::make_shared<const JSONProducer>()},
      {"application/xml", std::make_shared<const XMLProducer>()},
      {"text/plain", text},
      {"text/html", text},
      {"application/octet-stream", std::make_shared<const RefusingProducer>("byte stream")},
  };
}

}  // namespace clarid::transport
