/*
 * Gives the recorder family's records their layouts, the ordered field lists behind the
 * recordDesc() that each struct declares. A local macro puts every record into the same XML group,
 * so a line here names just the struct and its fields. Records without fields get a layout too,
 * since the message table names them as the data of a message or as one side of a command. Default
 * values are not part of a layout; they come from the member initialisers in the header. Moving,
 * inserting or removing a field changes the format, so both ends of a connection and any stored
 * XML have to agree on it.
 */
#include "messages/qtarnrecords.h"

// Field order is the wire order and the XML child order.

#define KIV_TARN_RECORD(Type, ...)                                                                 \
    KIV_RECORD_LAYOUT(Type, "tarn_messages" __VA_OPT__(, ) __VA_ARGS__)

// With fields, the macro passes on the type, the group and then the list: this line becomes
// KIV_RECORD_LAYOUT(QTarnServer, "tarn_messages", KIV_FIELD(address), and so on up to password.
// For a record without fields, such as QCreatePtzPanorama, __VA_OPT__ drops the comma after the
// group, which would otherwise leave an empty last argument. QTarnServer is nested in
// QTarnServerList and in the set, connect and connect-several requests, so a change to these four
// fields changes the format of all of them, and through the list that of
// QTarnGetServerListResponse as well.
KIV_TARN_RECORD(QTarnServer, KIV_FIELD(address), KIV_FIELD(port), KIV_FIELD(login),
                KIV_FIELD(password))
KIV_TARN_RECORD(QTarnServerList, KIV_FIELD(servers))
KIV_TARN_RECORD(QTarnCameraInfo, KIV_FIELD(codec), KIV_FIELD(frameRate1), KIV_FIELD(frameRate2),
                KIV_FIELD(frameRate3), KIV_FIELD(keyQuality), KIV_FIELD(deltaQuality),
                KIV_FIELD(panCorrection), KIV_FIELD(tiltCorrection))
KIV_TARN_RECORD(QTarnVideoChannelInfo, KIV_FIELD(schema), KIV_FIELD(primaryResolutions),
                KIV_FIELD(secondaryResolutions), KIV_FIELD(codecs), KIV_FIELD(isKeyQuality),
                KIV_FIELD(isDeltaQuality), KIV_FIELD(isBrightness), KIV_FIELD(isContrast),
                KIV_FIELD(isSaturation), KIV_FIELD(isHue), KIV_FIELD(isSharpness),
                KIV_FIELD(isPrimaryFrameRate), KIV_FIELD(isSecondaryFrameRate),
                KIV_FIELD(isPrimaryResolution), KIV_FIELD(isSecondaryResolution),
                KIV_FIELD(isCodec), KIV_FIELD(isVbr), KIV_FIELD(isCbr),
                KIV_FIELD(isPrimarySwDeinterlace), KIV_FIELD(isSecondarySwDeinterlace),
                KIV_FIELD(isPrimaryDynamicFps), KIV_FIELD(isSecondaryDynamicFps),
                KIV_FIELD(deviceName), KIV_FIELD(maxBitrate), KIV_FIELD(minBitrate),
                KIV_FIELD(bitrates), KIV_FIELD(primaryMaxFps), KIV_FIELD(secondaryMaxFps),
                KIV_FIELD(isMuxEnable), KIV_FIELD(isWatermark), KIV_FIELD(isAnalogMonitor),
                KIV_FIELD(extendedProperties), KIV_FIELD(extendedFeatures))
KIV_TARN_RECORD(QTarnVideoChannelSettings, KIV_FIELD(enabled), KIV_FIELD(name),
                KIV_FIELD(brightness), KIV_FIELD(contrast), KIV_FIELD(saturation), KIV_FIELD(hue),
                KIV_FIELD(sharpness), KIV_FIELD(codec), KIV_FIELD(cbr), KIV_FIELD(keyQuality),
                KIV_FIELD(deltaQuality), KIV_FIELD(bitRate), KIV_FIELD(muxEnabled),
                KIV_FIELD(primaryFrameRateSwitch), KIV_FIELD(primaryFrameRate0),
                KIV_FIELD(primaryFrameRate1), KIV_FIELD(primarySwDeinterlace),
                KIV_FIELD(secondaryFrameRateSwitch), KIV_FIELD(secondaryFrameRate0),
                KIV_FIELD(secondaryFrameRate1), KIV_FIELD(secondarySwDeinterlace),
                KIV_FIELD(primaryResolution), KIV_FIELD(secondaryResolution),
                KIV_FIELD(sendMotionEvents), KIV_FIELD(showOnAnalogMonitor),
                KIV_FIELD(showOsdOnAnalogMonitor), KIV_FIELD(watermark),
                KIV_FIELD(extendedProperties))
KIV_TARN_RECORD(QTarnServerManagerSettings, KIV_FIELD(enabled), KIV_FIELD(object),
                KIV_FIELD(address), KIV_FIELD(port), KIV_FIELD(reportInterval), KIV_FIELD(area),
                KIV_FIELD(brand), KIV_FIELD(city), KIV_FIELD(territory), KIV_FIELD(station),
                KIV_FIELD(name), KIV_FIELD(description), KIV_FIELD(login), KIV_FIELD(password))
KIV_TARN_RECORD(QTarnSystemSettings, KIV_FIELD(id), KIV_FIELD(password_admin),
                KIV_FIELD(password_power), KIV_FIELD(password_user1), KIV_FIELD(password_user2),
                KIV_FIELD(password_user3), KIV_FIELD(password_user4), KIV_FIELD(password_user5),
                KIV_FIELD(password_guest), KIV_FIELD(schema_admin), KIV_FIELD(schema_power),
                KIV_FIELD(schema_user1), KIV_FIELD(schema_user2), KIV_FIELD(schema_user3),
                KIV_FIELD(schema_user4), KIV_FIELD(schema_user5), KIV_FIELD(schema_guest))

KIV_TARN_RECORD(QCreatePtzPanorama)
KIV_TARN_RECORD(QStopCreatingPtzPanorama)
KIV_TARN_RECORD(QTarnExportAviCancelData)
KIV_TARN_RECORD(QTarnExportAviFinishedData, KIV_FIELD(message))

KIV_TARN_RECORD(QTarnGetServerListRequest)
KIV_TARN_RECORD(QTarnGetServerListResponse, KIV_FIELD(serverIds), KIV_FIELD(serverList))
KIV_TARN_RECORD(QTarnSetServerRequest, KIV_FIELD(id), KIV_FIELD(server))
KIV_TARN_RECORD(QTarnSetServerResponse, KIV_FIELD(serverId))
KIV_TARN_RECORD(QTarnDelServerRequest, KIV_FIELD(serverId))
KIV_TARN_RECORD(QTarnDelServerResponse)
KIV_TARN_RECORD(QTarnGetServerStatesRequest)
KIV_TARN_RECORD(QTarnGetServerStatesResponse, KIV_FIELD(serverStates))
KIV_TARN_RECORD(QTarnGetServerStates2Request)
KIV_TARN_RECORD(QTarnGetServerStates2Response, KIV_FIELD(ids), KIV_FIELD(serverStates))
KIV_TARN_RECORD(QTarnGetServerStateRequest, KIV_FIELD(id))
KIV_TARN_RECORD(QTarnGetServerStateResponse, KIV_FIELD(id), KIV_FIELD(state))
KIV_TARN_RECORD(QTarnConnectServerRequest, KIV_FIELD(id), KIV_FIELD(server))
KIV_TARN_RECORD(QTarnConnectServerResponse)
KIV_TARN_RECORD(QTarnCloseServerRequest, KIV_FIELD(id))
KIV_TARN_RECORD(QTarnCloseServerResponse)
KIV_TARN_RECORD(QTarnConnectServersRequest, KIV_FIELD(ids), KIV_FIELD(servers))
KIV_TARN_RECORD(QTarnConnectServersResponse)

KIV_TARN_RECORD(QTarnGetCameraInfoRequest)
KIV_TARN_RECORD(QTarnGetCameraInfoResponse, KIV_FIELD(info))
KIV_TARN_RECORD(QTarnSetCameraInfoRequest, KIV_FIELD(info))
KIV_TARN_RECORD(QTarnSetCameraInfoResponse)
KIV_TARN_RECORD(QGetPtzPanoramaRequest, KIV_FIELD(cx), KIV_FIELD(cy))
KIV_TARN_RECORD(QGetPtzPanoramaResponse, KIV_FIELD(data), KIV_FIELD(isFinished),
                KIV_FIELD(verticalCorrection), KIV_FIELD(horizontalCorrection), KIV_FIELD(xMin),
                KIV_FIELD(xMax), KIV_FIELD(yMin), KIV_FIELD(yMax))

KIV_TARN_RECORD(QTarnGetVideoChannelInfoRequest)
KIV_TARN_RECORD(QTarnGetVideoChannelInfoResponse, KIV_FIELD(info))
KIV_TARN_RECORD(QTarnGetVideoChannelSettingsRequest)
KIV_TARN_RECORD(QTarnGetVideoChannelSettingsResponse, KIV_FIELD(settings))
KIV_TARN_RECORD(QTarnSetVideoChannelSettingsRequest, KIV_FIELD(settings))
KIV_TARN_RECORD(QTarnSetVideoChannelSettingsResponse, KIV_FIELD(error))
KIV_TARN_RECORD(QTarnSetServerManagerRequest, KIV_FIELD(number), KIV_FIELD(check_only),
                KIV_FIELD(settings))
KIV_TARN_RECORD(QTarnSetServerManagerResponse, KIV_FIELD(error))
KIV_TARN_RECORD(QTarnGetServerManagerRequest, KIV_FIELD(number))
KIV_TARN_RECORD(QTarnGetServerManagerResponse, KIV_FIELD(info))
KIV_TARN_RECORD(QTarnGetServerManagerSystemRequest, KIV_FIELD(number))
KIV_TARN_RECORD(QTarnGetServerManagerSystemResponse, KIV_FIELD(settings), KIV_FIELD(info))
KIV_TARN_RECORD(QTarnServerManagerSendReportRequest, KIV_FIELD(number))
KIV_TARN_RECORD(QTarnServerManagerSendReportResponse, KIV_FIELD(report))

KIV_TARN_RECORD(QTarnExportAviStartRequest, KIV_FIELD(camera), KIV_FIELD(path), KIV_FIELD(baseName),
                KIV_FIELD(fps), KIV_FIELD(startTime), KIV_FIELD(endTime))
KIV_TARN_RECORD(QTarnExportAviStartResponse)
KIV_TARN_RECORD(QTarnExportAviProgressRequest)
KIV_TARN_RECORD(QTarnExportAviProgressResponse, KIV_FIELD(progress))
