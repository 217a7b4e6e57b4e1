-- Run by ardour7-lua, one step of the session round trip per run:
--   session.lua create SESSION_DIR NAME RESULTS_FILE FRAMES PRESET_LABEL
--     A new session: the tracks "Kelm LV2" (Kelm.lv2 with the LV2 preset PRESET_LABEL
--     loaded through the host), "Kelm VST3" (Kelm.vst3) and "Dry" (no plug-in), each
--     playing one region of FRAMES samples of noise rendered by a generator first.
--   session.lua edit SESSION_DIR NAME RESULTS_FILE EDITS_FILE
--     Makes the parameter edits of EDITS_FILE on both plug-ins through the host.
--   session.lua reopen SESSION_DIR NAME RESULTS_FILE FRAMES
--     Records the VST3 parameters as the host reads them back and bounces the three
--     tracks; saving again leaves the states of the restored plug-ins in the session.
-- Every step saves and closes the session and ends by recording "step <tab> MODE done".
local mode, dir, name, results_file = arg[1], arg[2], arg[3], arg[4]
local uri = "urn:corvane:kelm"

-- Lua's print is buffered and lost on a crash: every result goes to the file at once.
local results = assert(io.open(results_file, "a"))
local function record(...)
  results:write(table.concat({ ... }, "\t"), "\n")
  results:flush()
end

local function process_cycles()
  assert(ARDOUR.LuaAPI.wait_for_process_callback(8, 5000), "the engine does not run")
end

local function track(track_name)
  local route = Session:route_by_name(track_name)
  assert(not route:isnil(), "no track " .. track_name)
  return route:to_track()
end

local function kelm_on(track_name)
  local proc = track(track_name):nth_plugin(0)
  assert(not proc:isnil(), "no plug-in on " .. track_name)
  return proc
end

local function control_named(proc, control_name)
  local automatable = proc:to_automatable()
  for c in automatable:all_automatable_params():iter() do
    local ac = automatable:automation_control(c)
    if ac:name() == control_name then
      return ac
    end
  end
  error("no control named " .. control_name)
end

local function new_track(track_name)
  local t = Session:new_audio_track(2, 2, nil, 1, track_name, ARDOUR.PresentationInfo.max_order,
    ARDOUR.TrackMode.Normal, true):front()
  assert(not t:isnil(), "cannot create track " .. track_name)
  -- Auto-connection is asynchronous: the inputs stay silent, the outputs go to the master.
  t:input():disconnect_all(nil)
  t:output():disconnect_all(nil)
  t:output():audio(0):connect("Master/audio_in 1")
  t:output():audio(1):connect("Master/audio_in 2")
  return t
end

local function add_kelm(t, plugin_id, plugin_type)
  local proc = ARDOUR.LuaAPI.new_plugin(Session, plugin_id, plugin_type, "")
  assert(not proc:isnil(), "cannot load Kelm for " .. t:name())
  assert(t:add_processor_by_index(proc, 0, nil, true) == 0, "cannot add Kelm to " .. t:name())
  return proc:to_insert():plugin(0)
end

local function create(frames, label)
  assert(create_session(dir, name, 48000), "cannot create the session")

  -- The input: noise rendered on the dry track by a generator, which then goes again.
  local dry = new_track("Dry")
  local noise = ARDOUR.LuaAPI.new_luaproc(Session, "ACE Noise")
  assert(not noise:isnil(), "no noise generator")
  assert(dry:add_processor_by_index(noise, 0, nil, true) == 0, "cannot add the noise generator")
  ARDOUR.LuaAPI.set_processor_param(noise, 0, -10) -- level in dBFS
  process_cycles()
  local input = dry:bounce_range(0, frames, ARDOUR.InterThreadInfo(), dry:main_outs(), false, "input", false)
  assert(not input:isnil(), "cannot render the input")
  record("input", "source", input:source(0):to_filesource():path(), input:source(1):to_filesource():path())
  assert(dry:remove_processor(noise, nil, true) == 0, "cannot remove the noise generator")

  local lv2_track, vst3_track = new_track("Kelm LV2"), new_track("Kelm VST3")
  for _, t in ipairs({ dry, lv2_track, vst3_track }) do
    local region = ARDOUR.RegionFactory.clone_region(input, false, false)
    -- No fades: the bounce must carry every sample as the plug-in makes it.
    region:to_audioregion():set_fade_in_active(false)
    region:to_audioregion():set_fade_out_active(false)
    t:playlist():add_region(region, Temporal.timepos_t(0), 1, false)
  end

  local lv2 = add_kelm(lv2_track, uri, ARDOUR.PluginType.LV2)
  local preset = lv2:preset_by_label(label)
  assert(preset and preset.valid, "no LV2 preset " .. label)
  assert(lv2:load_preset(preset), "cannot load the LV2 preset " .. label)
  add_kelm(vst3_track, "Kelm", ARDOUR.PluginType.VST3)
end

local function edit(edits_file)
  local lv2, vst3 = kelm_on("Kelm LV2"), kelm_on("Kelm VST3")
  for line in io.lines(edits_file) do
    local id, param_name, plain, normalised = line:match("^([^\t]+)\t([^\t]+)\t([^\t]+)\t([^\t]+)$")
    assert(id, "bad edit line: " .. line)
    -- JUCE's LV2 parameters are patch:Set properties in plain units, its VST3 parameters
    -- are named controls in normalised units.
    control_named(lv2, "property-" .. uri .. ":" .. id):set_value(tonumber(plain), PBD.GroupControlDisposition.NoGroup)
    control_named(vst3, param_name):set_value(tonumber(normalised), PBD.GroupControlDisposition.NoGroup)
  end
end

local function reopen(frames)
  local automatable = kelm_on("Kelm VST3"):to_automatable()
  for c in automatable:all_automatable_params():iter() do
    local ac = automatable:automation_control(c)
    record("vst3param", ac:name(), string.format("%.9g", ac:get_value()))
  end
  for _, role in ipairs({ { "lv2", "Kelm LV2" }, { "vst3", "Kelm VST3" }, { "dry", "Dry" } }) do
    local t = track(role[2])
    local region = t:bounce_range(0, frames, ARDOUR.InterThreadInfo(), t:main_outs(), false, "out-" .. role[1], false)
    assert(not region:isnil(), "cannot bounce " .. role[2])
    record("bounce", role[1], region:source(0):to_filesource():path(), region:source(1):to_filesource():path())
  end
end

if mode == "create" then
  create(tonumber(arg[5]), arg[6])
else
  assert(load_session(dir, name), "cannot load the session")
  -- Let the engine run with the restored plug-ins before anything is changed or rendered.
  process_cycles()
  if mode == "edit" then
    edit(arg[5])
  elseif mode == "reopen" then
    reopen(tonumber(arg[5]))
  else
    error("unknown step " .. tostring(mode))
  end
end
-- Parameter changes reach a plug-in only while the engine runs.
process_cycles()
process_cycles()
assert(Session:save_state("", false, false, false, false, false) == 0, "cannot save the session")
close_session()
record("step", mode .. " done")
results:close()
