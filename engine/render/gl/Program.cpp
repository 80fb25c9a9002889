#include "engine/render/gl/Program.h"

#include <algorithm>
#include <optional>

#include "engine/assets/DataFile.h"
#include "engine/core/Log.h"
#include "engine/render/Shader.h"

namespace eng::gpu {
namespace {

// A shader file's text, read with the data-file size cap; a missing file is for the caller to report.
std::optional<std::string> ReadText(const std::string& path) {
    std::string text, why;
    if (ReadDataFile(path, text, why)) return text;
    if (why != "no such file") log::Error("Renderer: shader {}: {}", path, why);
    return std::nullopt;
}

// True, after one error line and with the object deleted, when a shader did not compile or a program did
// not link.
bool Failed(GLuint id, bool isProgram, const std::string& label) {
    GLint ok = 0;
    if (isProgram)
        glGetProgramiv(id, GL_LINK_STATUS, &ok);
    else
        glGetShaderiv(id, GL_COMPILE_STATUS, &ok);
    if (ok) return false;
    char text[2048] = {};
    if (isProgram)
        glGetProgramInfoLog(id, sizeof text, nullptr, text);
    else
        glGetShaderInfoLog(id, sizeof text, nullptr, text);
    log::Error("Shader {} does not {} ({}); using the fallback shader", label, isProgram ? "link" : "compile",
               text);
    if (isProgram)
        glDeleteProgram(id);
    else
        glDeleteShader(id);
    return true;
}

GLuint Compile(GLenum type, const std::string& src, const std::string& label) {
    const GLuint s = glCreateShader(type);
    const char* p = src.c_str();
    glShaderSource(s, 1, &p, nullptr);
    glCompileShader(s);
    return Failed(s, false, label) ? 0 : s;
}

// Links the two stages into a program; the stages are deleted either way.
GLuint Link(GLuint vs, GLuint fs, const std::string& label) {
    const GLuint p = glCreateProgram();
    glAttachShader(p, vs);
    glAttachShader(p, fs);
    glLinkProgram(p);
    glDeleteShader(vs);
    glDeleteShader(fs);
    return Failed(p, true, label) ? 0 : p;
}

// The engine's flat shader, drawn instead of a program that cannot be built.
GLuint LinkFallback() {
    const Shader& flat = *Shader::Flat();
    const std::string header = "#version 330 core\n";
    return Link(Compile(GL_VERTEX_SHADER, header + flat.vertexSource, "fallback"),
                Compile(GL_FRAGMENT_SHADER, header + flat.fragmentSource, "fallback"), "fallback");
}

// A stage's text: its file under `folder`, or the source held in memory when no file is named.
std::optional<std::string> StageText(const std::string& file, const std::string& text,
                                     const std::string& folder) {
    if (file.empty()) return text;
    return ReadText(folder + "/" + file);
}

}  // namespace

GLint Program::Loc(const std::string& name) {
    auto it = locations.find(name);
    if (it != locations.end()) return it->second;
    const GLint l = glGetUniformLocation(id, name.c_str());
    locations.emplace(name, l);
    return l;
}

void BindSamplerUnits(Program& p, const std::vector<std::string>& declared, GLint firstReservedUnit) {
    p.samplers.clear();
    std::vector<std::string> found;
    GLint count = 0;
    glGetProgramiv(p.id, GL_ACTIVE_UNIFORMS, &count);
    for (GLint i = 0; i < count; ++i) {
        char name[128] = {};
        GLsizei length = 0;
        GLint size = 0;
        GLenum type = 0;
        glGetActiveUniform(p.id, static_cast<GLuint>(i), sizeof(name), &length, &size, &type, name);
        if (type != GL_SAMPLER_2D) continue;
        const std::string n(name, static_cast<size_t>(length));
        if (std::find(declared.begin(), declared.end(), n) == declared.end()) found.push_back(n);
    }
    std::sort(found.begin(), found.end());  // the same units whatever order the driver lists them in
    p.samplers = declared;
    for (const std::string& n : found) {
        if (static_cast<GLint>(p.samplers.size()) >= firstReservedUnit) {
            log::Warning("Shader program: no texture unit left for sampler '{}'; it reads unit 0", n);
            break;
        }
        p.samplers.push_back(n);
    }
    for (size_t unit = 0; unit < p.samplers.size(); ++unit)
        if (GLint l = p.Loc(p.samplers[unit]); l >= 0) glUniform1i(l, static_cast<GLint>(unit));
}

GLuint BuildProgram(const std::string& key, const ProgramSource& source, const std::string& folder) {
    std::string header = "#version 330 core\n";
    for (const auto& d : source.defines) header += "#define " + d + " 1\n";
    const auto vs = StageText(source.vertexFile, source.vertexText, folder);
    const auto fs = StageText(source.fragmentFile, source.fragmentText, folder);
    const auto prelude = StageText(source.fragmentPrelude, "", folder);
    const auto vertexPrelude = StageText(source.vertexPrelude, "", folder);
    GLuint v = 0, f = 0;
    if (vs && fs && prelude && vertexPrelude) {
        const std::string vertexText =
            source.vertexPrelude.empty() ? *vs : *vertexPrelude + "\n#line 1\n" + *vs;
        v = Compile(GL_VERTEX_SHADER, header + vertexText, key + " (" + source.vertexFile + ")");
        f = Compile(GL_FRAGMENT_SHADER, header + *prelude + "\n#line 1\n" + *fs,
                    key + " (" + source.fragmentFile + ")");
    } else {
        log::Error("Shader {}: cannot read {}/{} or {}; drawing it with the fallback shader", key, folder,
                   source.vertexFile, source.fragmentFile);
    }
    if (v && f) {
        if (const GLuint id = Link(v, f, key)) return id;  // Link deletes both stages either way
    } else {
        if (v) glDeleteShader(v);
        if (f) glDeleteShader(f);
    }
    return LinkFallback();
}

}  // namespace eng::gpu
