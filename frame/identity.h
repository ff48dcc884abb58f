// The server's identity: names, class and library identifiers, programmatic
// identifiers and the texts the kernel information reports.
#pragma once

#include <string_view>

#include "host/com/com.h"

namespace frame::identity {

constexpr std::string_view kProjectName = "QRVTMB_HC9B30201";
constexpr std::string_view kServerName = "QRVTMB_HC9B30201.dll";
constexpr std::string_view kKernelInformationProgId = "QRVTMB_HC9B30201.KernelInformation";
constexpr std::string_view kDDDataModelProgId = "QRVTMB_HC9B30201.DDDataModel";
constexpr std::string_view kThreadingModel = "Apartment";
constexpr std::string_view kTypeLibVersion = "1.0";

constexpr host::GUID kLibId{0x6A3E1C20, 0x9B7F, 0x4C41, {0xA2, 0xD5, 0x0C, 0x9B, 0x30, 0x20, 0x10, 0x01}};
constexpr host::GUID kClsidKernelInformation{0x6A3E1C21, 0x9B7F, 0x4C41, {0xA2, 0xD5, 0x0C, 0x9B, 0x30, 0x20, 0x10, 0x01}};
constexpr host::GUID kClsidDDDataModel{0x6A3E1C22, 0x9B7F, 0x4C41, {0xA2, 0xD5, 0x0C, 0x9B, 0x30, 0x20, 0x10, 0x01}};
constexpr host::GUID kIidKernelInformationDefault{0x6A3E1C23, 0x9B7F, 0x4C41, {0xA2, 0xD5, 0x0C, 0x9B, 0x30, 0x20, 0x10, 0x01}};
constexpr host::GUID kIidDDDataModelDefault{0x6A3E1C24, 0x9B7F, 0x4C41, {0xA2, 0xD5, 0x0C, 0x9B, 0x30, 0x20, 0x10, 0x01}};

// The classes' default interfaces, _KernelInformation and _DDDataModel in the
// type library: dual and hidden, with no members of their own. (C++ keeps names
// that begin with an underscore and a capital letter to itself, hence the
// types' names.)
struct KernelInformationDefault : host::IDispatch {
  using Base = host::IDispatch;
  static constexpr host::GUID IID = kIidKernelInformationDefault;
};
struct DDDataModelDefault : host::IDispatch {
  using Base = host::IDispatch;
  static constexpr host::GUID IID = kIidDDDataModelDefault;
};

constexpr std::string_view kManufacturerName = "Vornexa";
constexpr std::string_view kDeviceName = "Kavelo Flow / XRV57 / V1.01.00";
constexpr std::string_view kDeviceDescription = "Flow (Ultrasonic)";
constexpr std::string_view kLocalVersion = " 1.4.188.39";

constexpr int kManufacturerIcon = 100;
constexpr int kDeviceIcon = 101;

}  // namespace frame::identity
