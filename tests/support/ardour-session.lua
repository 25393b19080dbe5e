-- Makes an Ardour session with one stereo track that plays through Quellora's VST3, the
-- plug-in's parameters set to the given normalised values, and saves it.
-- Arguments: SESSION_FOLDER SESSION_NAME SAMPLE_RATE TRACK_NAME ["Parameter Name=value"]...
local folder, name, rate, trackName = arg[1], arg[2], tonumber(arg[3]), arg[4]

-- No audio device, whatever this machine runs: the session must not reach a live server.
AudioEngine:set_backend("None (Dummy)", "", "")
assert(create_session(folder, name, rate), "cannot create the session")
assert(AudioEngine:current_backend_name() == "Dummy", "the session runs on " .. AudioEngine:current_backend_name())

local tracks = Session:new_audio_track(2, 2, nil, 1, trackName, ARDOUR.PresentationInfo.max_order,
                                       ARDOUR.TrackMode.Normal, true, false)
assert(tracks:size() == 1, "cannot add the track")
local track = tracks:front()

local insert = ARDOUR.LuaAPI.new_plugin(Session, "Quellora", ARDOUR.PluginType.VST3, "")
assert(not insert:isnil(), "Quellora's VST3 is not among the scanned plug-ins")
assert(track:add_processor_by_index(insert, 0, nil, true) == 0, "cannot add the plug-in")
local plugin = insert:to_insert():plugin(0)

local wanted = {}
for i = 5, #arg do
  local label, value = string.match(arg[i], "^(.+)=(.+)$")
  wanted[label] = tonumber(value)
end
-- The host addresses a parameter by its place among the plug-in's inputs.
local inputIndex = 0
for i = 0, plugin:parameter_count() - 1 do
  if plugin:parameter_is_input(i) then
    local label = plugin:parameter_label(i)
    if wanted[label] ~= nil then
      assert(ARDOUR.LuaAPI.set_processor_param(insert, inputIndex, wanted[label]))
      wanted[label] = nil
    end
    inputIndex = inputIndex + 1
  end
end
for label, _ in pairs(wanted) do
  error("the plug-in has no parameter " .. label)
end

Session:save_state("", false, false, false, false, false)
close_session()
print("session saved")
