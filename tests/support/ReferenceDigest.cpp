/*
 * Hashes in one pass with the crypto implementation qpdf currently provides, then turns the raw
 * digest into hex.
 */
#include "support/ReferenceDigest.h"

#include <qpdf/QPDFCryptoImpl.hh>
#include <qpdf/QPDFCryptoProvider.hh>
#include <qpdf/QUtil.hh>

#include <memory>

namespace testing_support {

std::string ReferenceMD5(std::string_view data) {
  const std::shared_ptr<QPDFCryptoImpl> crypto = QPDFCryptoProvider::getImpl();
  crypto->MD5_init();
  crypto->MD5_update(reinterpret_cast<const unsigned char*>(data.data()), data.size());
  crypto->MD5_finalize();
  QPDFCryptoImpl::MD5_Digest digest;
  // The digest type is a fixed byte array, so sizeof gives its 16 bytes.
  crypto->MD5_digest(digest);
  return QUtil::hex_encode(std::string(reinterpret_cast<const char*>(digest), sizeof(digest)));
}

}  // namespace testing_support
