#version 110
// Soap film over the sky. The frame blends with (source colour, destination colour): the result is
// c * c + sky * c, so c near 0.5 lets the sky show through, and the reflection and the interference
// colours move c around that.

uniform sampler2D film;
uniform samplerCube sky;

varying vec3 normal;
varying vec3 incident;
varying vec3 place;

void main()
{
    vec3 n = normalize(normal);
    vec3 i = normalize(incident);
    float facing = dot(n, i);
    // Seen from behind: the film has two faces.
    if (facing > 0.0) {
        n = -n;
        facing = -facing;
    }
    float cosine = clamp(-facing, 0.0, 1.0);
    float fresnel = 0.04 + 0.96 * pow(1.0 - cosine, 5.0);

    // Thickness drains downwards and swirls a little; the optical path grows with the slant.
    float thickness = 0.45 + 0.0016 * place.x + 0.25 * sin(0.021 * place.y + 0.013 * place.x);
    float path = thickness / max(cosine, 0.2);
    vec3 interference = texture2D(film, vec2(fract(path), 0.5 + 0.004 * place.y)).rgb;

    vec3 reflection = textureCube(sky, reflect(i, n)).rgb;
    vec3 colour = mix(vec3(0.5), interference, 0.45) + reflection * fresnel * 0.6;
    gl_FragColor = vec4(clamp(colour, 0.0, 1.0), 1.0);
}
